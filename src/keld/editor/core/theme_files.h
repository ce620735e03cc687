#pragma once
// themes.json: the user's saved custom themes, a JSON array of CustomTheme objects written pretty
// (two-space indent) beside settings.json. A file that does not read as a whole (bad JSON, not an
// array, one malformed theme, a member given twice) reads as an empty list; before a save replaces
// such a file its bytes are kept beside it as "themes.json.bad", so no saved theme is lost unseen.
// No Dear ImGui here.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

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
// Rewrites themes.json with `themes` (creating the folder). An unreadable old file is kept as
// "themes.json.bad" first; when that copy cannot be written the old file is left alone. The
// error names the file and the cause; the editor shows none. [editor-thread]
std::expected<void, std::string> save_custom_themes(const std::vector<CustomTheme>& themes);

}  // namespace keld
