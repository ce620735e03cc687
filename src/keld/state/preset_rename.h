#pragma once
// The names an earlier release gave the Signature Styles presets: one row per preset, the
// legacy name (a person's or band's name and " Style") beside the current preset name. Older
// states and user files may still name a preset by its legacy name.
//
// Data and pure functions; any thread. [thread-safe]

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace keld {

struct PresetRename {
    std::string_view legacy_name;
    std::string_view current_name;
};

inline constexpr std::size_t PRESET_RENAME_COUNT = 191;  // one per Signature Styles preset

// The rows in their fixed order (grouped by the presets' base chains); the first match wins.
extern const std::array<PresetRename, PRESET_RENAME_COUNT> PRESET_RENAMES;

// The current name of the first row whose legacy name equals `name` ignoring ASCII case.
[[nodiscard]] std::optional<std::string_view> preset_rename_current(std::string_view name) noexcept;
// The legacy name of the first row whose current name is exactly `current`.
[[nodiscard]] std::optional<std::string_view> preset_rename_legacy(std::string_view current) noexcept;

}  // namespace keld
