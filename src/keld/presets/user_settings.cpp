#include "keld/presets/user_settings.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/env.h"
#include "platform/folders.h"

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

std::expected<void, std::string> keep_unreadable_file(const std::filesystem::path& file,
                                                      std::string_view bytes) {
    auto bad = file;
    bad += ".bad";
    return platform::write_file_atomic(bad, bytes);
}

std::expected<std::optional<std::string>, std::string> read_before_rewrite(
    const std::filesystem::path& file) {
    auto bytes = platform::read_file(file);
    if (bytes) return std::optional<std::string>(*std::move(bytes));
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (!exists && !ec) return std::optional<std::string>();
    return std::unexpected(
        fmt::format("{} was not replaced: it could not be read ({})", file.string(), bytes.error()));
}

std::expected<void, std::string> settings_set(std::string_view key, nlohmann::json value) {
    const auto path = settings_path();
    const auto old = read_before_rewrite(path);
    if (!old) return std::unexpected(old.error());
    nlohmann::json map = nlohmann::json::object();
    if (const auto& bytes = *old) {
        if (auto read = settings_map_from_text(*bytes))
            map = *std::move(read);
        else if (auto kept = keep_unreadable_file(path, *bytes); !kept)
            return std::unexpected(
                fmt::format("{} was not replaced: its unreadable content could not be kept ({})",
                            path.string(), kept.error()));
    }
    map[std::string(key)] = std::move(value);
    // nlohmann's object is a sorted map: dump() writes the keys in byte order, compact; a
    // non-finite number is written as null.
    return platform::write_file_atomic(path, map.dump());
}

std::expected<void, std::string> save_theme_index_setting(std::uint64_t index) {
    return settings_set("theme", index);
}

std::expected<void, std::string> save_custom_theme_setting(const CustomTheme& theme) {
    if (auto index = settings_set("theme", CUSTOM_THEME_INDEX); !index) return index;
    return settings_set("custom", custom_theme_to_json(theme));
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
