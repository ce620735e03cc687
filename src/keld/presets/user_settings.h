#pragma once
// The per-user folder of ZT KELD and the reading side of its settings file (settings.json): the
// starting values of a new instance's theme choice.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace keld {

// <APPDATA, else HOME + "/.config", else ".">/Quillmoor/ZT KELD. Creates nothing. [thread-safe]
std::filesystem::path user_data_dir();
// user_data_dir() / "settings.json". [thread-safe]
std::filesystem::path settings_path();

// A user-made colour theme: its name and colour slots, each [r, g, b], normally 19 of them.
struct CustomTheme {
    std::string name;
    std::vector<std::array<std::uint8_t, 3>> slots;
    bool operator==(const CustomTheme&) const = default;
};

// Theme index of the custom theme; 0..12 are the built-in themes.
inline constexpr std::uint64_t CUSTOM_THEME_INDEX = UINT64_MAX;
inline constexpr std::uint64_t LAST_BUILTIN_THEME = 12;

// A CustomTheme from its JSON value: an object with "name" (string) and "slots" (other members
// skipped), or the array [name, slots]; every slot exactly three integers 0..255. [thread-safe]
std::expected<CustomTheme, std::string> custom_theme_from_json(const nlohmann::json& value);

// The whole settings file as an object; empty when it cannot be read, does not parse or is not an
// object. Reads the file. [main-thread or editor]
nlohmann::json load_settings_map();

// Theme index under "theme": a non-negative integer n gives n up to 12, the custom index itself,
// else 12; anything else (missing file or key, negative, fractional, not a number) gives 0.
// Reads the file. [main-thread or editor]
std::uint64_t load_theme_index_setting();

// The CustomTheme under "custom"; nothing when it is missing or malformed. Reads the file.
// [main-thread or editor]
std::optional<CustomTheme> load_custom_theme_setting();

}  // namespace keld
