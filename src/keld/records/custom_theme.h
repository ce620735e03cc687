#pragma once
// A user-made colour theme and its JSON form, as settings.json, themes.json and the state's
// "theme-custom" field store it.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace keld {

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

// The JSON value of a CustomTheme: {"name", "slots"}, in that order (a sorted map writes it so
// too). [thread-safe]
nlohmann::json custom_theme_to_json(const CustomTheme& theme);

}  // namespace keld
