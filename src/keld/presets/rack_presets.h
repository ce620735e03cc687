#pragma once
// The rack's factory presets: 25 for each of the 32 rack effects (kinds 1 to 32 of the rack
// catalogue), each a name, a one-sentence description, the knob positions A to F (0..1) and the
// mix (percent), in their stored order. The table (rack_preset_table.cpp) is written by
// scripts/rack/gen_rack_presets.py. No drawing. [thread-safe] for everything below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace keld {

struct RackPreset {
    std::uint8_t kind = 0;  // the effect, 1..32
    std::string_view name;
    std::string_view description;
    std::array<float, 6> values{};  // A .. F
    float mix = 100.0f;             // percent
};

inline constexpr std::size_t RACK_PRESET_COUNT = 800;
inline constexpr std::size_t RACK_PRESETS_PER_EFFECT = 25;

extern const std::array<RackPreset, RACK_PRESET_COUNT> RACK_PRESETS;

// The presets of effect `kind` sorted by their lower-cased names (ASCII), equal ones by their
// bytes; empty for 0 and for a kind above 32. Every list the user sees uses this order.
[[nodiscard]] std::span<const RackPreset* const> rack_effect_presets(std::uint64_t kind);

// How far a slot's knobs and mix may lie from a preset's for the slot to show it.
inline constexpr float RACK_PRESET_VALUE_TOLERANCE = 0.002f;
inline constexpr float RACK_PRESET_MIX_TOLERANCE = 0.6f;

// The first of `presets` whose A to F each lie within 0.002 of `values` and whose mix lies within
// 0.6 of `mix`; none when no preset does (a NaN matches nothing).
[[nodiscard]] std::optional<std::size_t> rack_preset_match(std::span<const RackPreset* const> presets,
                                                           const std::array<float, 6>& values, float mix);

}  // namespace keld
