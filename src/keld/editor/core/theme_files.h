#pragma once
// themes.json: the user's saved custom themes, a JSON array of CustomTheme objects written pretty
// (two-space indent) beside settings.json. A file that does not read as a whole (bad JSON, not an
// array, one malformed theme, a member given twice) reads as an empty list; before a save replaces
// such a file it is kept aside ("themes.json.bad", ".bad.1" ...), so no saved theme is lost
// unseen. Saves and deletes change the list the file holds at that moment, under its lock, so two
// editors keep each other's themes. No Dear ImGui here.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/user_list_file.h"
#include "keld/presets/user_settings.h"

namespace keld {

// The themes a file's text holds; the error says what did not read. [thread-safe]
std::expected<std::vector<CustomTheme>, std::string> custom_themes_from_text(std::string_view text);
// The pretty text of a list: every member and element on its own line, "[]" when empty.
// [thread-safe]
std::string custom_themes_pretty_text(const std::vector<CustomTheme>& themes);
// One theme written pretty, as themes.json holds it. [thread-safe]
std::string custom_theme_pretty_text(const CustomTheme& theme);

// The saved themes; empty when the file is missing or does not read. Reads the file.
// [editor-thread]
std::vector<CustomTheme> load_custom_themes();
// Adds `theme` to themes.json, in place of a theme of the same name (creating the folder); the
// list as written. An unreadable old file is kept aside first; a file over 64 MB is left alone
// ("themes.json is larger than 64 MB: not changed"). [editor-thread]
std::expected<UserListWrite<CustomTheme>, std::string> save_custom_theme(const CustomTheme& theme);
// Removes every theme named `name` from themes.json; the list as written. [editor-thread]
std::expected<UserListWrite<CustomTheme>, std::string> delete_custom_theme(std::string_view name);

}  // namespace keld
