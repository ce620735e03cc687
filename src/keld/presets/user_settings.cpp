#include "keld/presets/user_settings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "platform/shared_file.h"

namespace keld {

std::filesystem::path user_data_dir() {
    return platform::join(platform::roaming_app_data_base(), {"Quillmoor", "ZT KELD"});
}

std::filesystem::path settings_path() {
    return platform::join(user_data_dir(), {"settings.json"});
}

std::filesystem::path themes_path() {
    return platform::join(user_data_dir(), {"themes.json"});
}

std::optional<nlohmann::json> settings_map_from_text(std::string_view text) {
    auto map = nlohmann::json::parse(text, nullptr, false);
    if (map.is_discarded() || !map.is_object()) return std::nullopt;
    return map;
}

nlohmann::json load_settings_map() {
    const auto bytes = platform::read_file(settings_path());
    if (!bytes) return nlohmann::json::object();
    auto map = settings_map_from_text(*bytes);
    return map ? *std::move(map) : nlohmann::json::object();
}

std::optional<nlohmann::json> settings_get(std::string_view key) {
    const auto map = load_settings_map();
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return *it;
}

namespace {

// One rewrite of settings.json that applies `edit` to its object. nlohmann's object is a sorted
// map: dump() writes the keys in byte order, compact; a non-finite number is written as null.
template <class Edit>
UserFileWrite settings_edit(Edit edit) {
    return platform::rewrite_shared_file(
        settings_path(),
        [&](std::optional<std::string_view> text) -> std::optional<std::string> {
            nlohmann::json map = nlohmann::json::object();
            if (text) {
                auto read = settings_map_from_text(*text);
                if (!read) return std::nullopt;
                map = *std::move(read);
            }
            edit(map);
            return map.dump();
        },
        // A settings file too large to read may be the user's own doing: never moved.
        platform::Oversized::keep);
}

}  // namespace

UserFileWrite settings_set(std::string_view key, nlohmann::json value) {
    return settings_edit([&](nlohmann::json& map) { map[std::string(key)] = value; });
}

UserFileWrite save_theme_index_setting(std::uint64_t index) {
    return settings_set("theme", index);
}

UserFileWrite save_custom_theme_setting(const CustomTheme& theme) {
    return settings_edit([&](nlohmann::json& map) {
        map["theme"] = CUSTOM_THEME_INDEX;
        map["custom"] = custom_theme_to_json(theme);
    });
}

EditorSettings editor_settings_from(const nlohmann::json& map) {
    EditorSettings settings;
    if (!map.is_object()) return settings;
    const auto value = [&](const char* key) -> const nlohmann::json* {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &*it;
    };
    if (const auto* v = value("ui_eco")) settings.ui_eco = v->is_boolean() && v->get<bool>();
    if (const auto* v = value("font_scale"); v && v->is_number()) {
        const auto scale = v->get<float>();
        // NaN cannot come from JSON text; std::clamp keeps infinities in range.
        settings.font_scale = std::clamp(scale, MIN_FONT_SCALE, MAX_FONT_SCALE);
    }
    // Non-negative JSON integers are the unsigned ones; -1 and 2.5 keep the default.
    if (const auto* v = value("out_view"); v && v->is_number_unsigned())
        settings.out_view =
            static_cast<std::uint8_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), MAX_OUT_VIEW));
    if (const auto* v = value("pad_latch")) settings.pad_latch = v->is_boolean() && v->get<bool>();
    return settings;
}

EditorSettings load_editor_settings() {
    return editor_settings_from(load_settings_map());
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
