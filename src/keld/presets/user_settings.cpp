#include "keld/presets/user_settings.h"

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"

namespace keld {

namespace {

constexpr const char* CUSTOM_THEME_EXPECTED = "expected struct CustomTheme";

std::expected<std::array<std::uint8_t, 3>, std::string> slot_from_json(const nlohmann::json& slot) {
    if (!slot.is_array() || slot.size() != 3)
        return std::unexpected(std::string("slot: ") + CUSTOM_THEME_EXPECTED + " (three integers 0..255)");
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Only whole JSON integers count: 1.0 and -1 are refused like 256.
        if (!slot[i].is_number_unsigned() || slot[i].get<std::uint64_t>() > 255)
            return std::unexpected(std::string("slot: ") + CUSTOM_THEME_EXPECTED + " (integers 0..255)");
        rgb[i] = static_cast<std::uint8_t>(slot[i].get<std::uint64_t>());
    }
    return rgb;
}

}  // namespace

std::filesystem::path user_data_dir() {
    return platform::join(platform::roaming_app_data_base(), {"Quillmoor", "ZT KELD"});
}

std::filesystem::path settings_path() {
    return platform::join(user_data_dir(), {"settings.json"});
}

std::expected<CustomTheme, std::string> custom_theme_from_json(const nlohmann::json& value) {
    const nlohmann::json* name = nullptr;
    const nlohmann::json* slots = nullptr;
    if (value.is_object()) {
        if (const auto it = value.find("name"); it != value.end()) name = &*it;
        if (const auto it = value.find("slots"); it != value.end()) slots = &*it;
    } else if (value.is_array() && value.size() == 2) {
        name = &value[0];
        slots = &value[1];
    }
    if (name == nullptr || slots == nullptr || !name->is_string() || !slots->is_array())
        return std::unexpected(std::string(CUSTOM_THEME_EXPECTED) + " (\"name\" text and \"slots\" list)");
    CustomTheme theme{.name = name->get<std::string>(), .slots = {}};
    theme.slots.reserve(slots->size());
    for (const auto& slot : *slots) {
        auto rgb = slot_from_json(slot);
        if (!rgb) return std::unexpected(rgb.error());
        theme.slots.push_back(*rgb);
    }
    return theme;
}

nlohmann::json load_settings_map() {
    const auto bytes = platform::read_file(settings_path());
    if (!bytes) return nlohmann::json::object();
    auto map = nlohmann::json::parse(*bytes, nullptr, false);
    if (map.is_discarded() || !map.is_object()) return nlohmann::json::object();
    return map;
}

std::uint64_t load_theme_index_setting() {
    const auto map = load_settings_map();
    const auto it = map.find("theme");
    // nlohmann keeps every non-negative JSON integer as unsigned; negative and fractional are not.
    if (it == map.end() || !it->is_number_unsigned()) return 0;
    const auto index = it->get<std::uint64_t>();
    return index <= LAST_BUILTIN_THEME || index == CUSTOM_THEME_INDEX ? index : LAST_BUILTIN_THEME;
}

std::optional<CustomTheme> load_custom_theme_setting() {
    const auto map = load_settings_map();
    const auto it = map.find("custom");
    if (it == map.end()) return std::nullopt;
    auto theme = custom_theme_from_json(*it);
    if (!theme) return std::nullopt;
    return *std::move(theme);
}

}  // namespace keld
