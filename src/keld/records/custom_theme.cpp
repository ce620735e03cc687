/*
 * Converts a CustomTheme to and from a nlohmann JSON value. Reading first finds the name and the
 * slot list in either accepted shape, then checks the slots one by one and stops at the first bad
 * one, so a caller gets a whole theme or an error text. The number of slots is taken as read: an
 * empty list is accepted too.
 */
#include "keld/records/custom_theme.h"

#include <nlohmann/json.hpp>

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
        // The check above has already bounded the value to 0..255, so this narrowing loses
        // nothing.
        rgb[i] = static_cast<std::uint8_t>(slot[i].get<std::uint64_t>());
    }
    return rgb;
}

}  // namespace

std::expected<CustomTheme, std::string> custom_theme_from_json(const nlohmann::json& value) {
    // Null stands for "not found", which lets both shapes share one check; the pointers look into
    // `value` and copy nothing.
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

nlohmann::json custom_theme_to_json(const CustomTheme& theme) {
    nlohmann::json slots = nlohmann::json::array();
    for (const auto& [r, g, b] : theme.slots) slots.push_back({r, g, b});
    // Each inner list is a pair led by a string, which makes nlohmann build an object here; the
    // {r, g, b} lists above become arrays.
    return {{"name", theme.name}, {"slots", std::move(slots)}};
}

}  // namespace keld
