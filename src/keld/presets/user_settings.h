#pragma once
// The per-user folder of ZT KELD and its settings file (settings.json): one JSON object of editor
// preferences, read again on every use and changed one key at a time under the file's lock (see
// platform/shared_file.h), so two editors never undo each other's change. A file that exists but
// does not read as an object reads as empty; before a write replaces it, it is kept aside
// ("settings.json.bad", ".bad.1" ...), so a damaged file is never silently lost.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "keld/records/custom_theme.h"
#include "platform/shared_file.h"

namespace keld {

// <APPDATA, else HOME + "/.config", else ".">/Quillmoor/ZT KELD. Creates nothing. [thread-safe]
std::filesystem::path user_data_dir();
// user_data_dir() / "settings.json". [thread-safe]
std::filesystem::path settings_path();
// user_data_dir() / "themes.json", the user's saved custom themes. [thread-safe]
std::filesystem::path themes_path();

// The settings object a file's text holds; none when it does not parse or is not an object.
// [thread-safe]
std::optional<nlohmann::json> settings_map_from_text(std::string_view text);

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

// A copy of one key's value; none when the key (or a usable file) is missing. Reads the file.
// [editor-thread]
std::optional<nlohmann::json> settings_get(std::string_view key);

// What a change of a user file did: written (maybe after keeping an unreadable old file aside,
// whose new name it gives), or why not. The editor says both in the assistant log.
using UserFileWrite = std::expected<platform::SharedFileWrite, std::string>;

// Stores one key: creates the folder, reads the file under its lock, inserts or replaces the key
// and writes the whole object back as compact JSON, keys in byte order, other keys unchanged. An
// unreadable file is kept aside first; a file over 64 MB is left alone. [editor-thread]
UserFileWrite settings_set(std::string_view key, nlohmann::json value);

// Writes "theme" = `index`. [editor-thread]
UserFileWrite save_theme_index_setting(std::uint64_t index);
// Writes "theme" = CUSTOM_THEME_INDEX and "custom" = the theme, in one rewrite. [editor-thread]
UserFileWrite save_custom_theme_setting(const CustomTheme& theme);

// The editor preferences a new editor starts from.
struct EditorSettings {
    bool ui_eco = false;        // "ui_eco": on only for JSON true
    float font_scale = 1.0f;    // "font_scale": any JSON number as f32, clamped to 0.85..1.2
    std::uint8_t out_view = 1;  // "out_view": a non-negative integer, at most 4
    bool pad_latch = false;     // "pad_latch": on only for JSON true
};
inline constexpr float MIN_FONT_SCALE = 0.85f;
inline constexpr float MAX_FONT_SCALE = 1.2f;
inline constexpr std::uint8_t MAX_OUT_VIEW = 4;

// The four preferences from a settings object; a missing or mistyped key gives its default.
// [thread-safe]
EditorSettings editor_settings_from(const nlohmann::json& map);
// The same from settings.json. Reads the file. [editor or main-thread]
EditorSettings load_editor_settings();

}  // namespace keld
