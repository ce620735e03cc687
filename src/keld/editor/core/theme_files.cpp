/*
 * Turns the custom theme list into JSON text and back, and edits themes.json through one shared
 * path. Save and delete each pass an edit callback to change_custom_themes, which hands it to
 * rewrite_user_list with the reader and the writer. Loading reads the file directly and shares
 * only the reader.
 */
#include "keld/editor/core/theme_files.h"

#include <functional>

#include "keld/params/persisted_codecs.h"
#include "platform/atomic_file.h"

namespace keld {

std::expected<std::vector<CustomTheme>, std::string> custom_themes_from_text(std::string_view text) {
    // The strict reader: a member given twice fails the theme, and so the whole list.
    auto themes = json_read_text<std::vector<CustomTheme>>(text);
    if (!themes) return std::unexpected(themes.error().describe());
    return *std::move(themes);
}

std::string custom_themes_pretty_text(const std::vector<CustomTheme>& themes) {
    return json_write_text(themes, JsonLayout::pretty);
}

std::string custom_theme_pretty_text(const CustomTheme& theme) {
    return json_write_text(theme, JsonLayout::pretty);
}

std::vector<CustomTheme> load_custom_themes() {
    const auto bytes = platform::read_file(themes_path());
    if (!bytes) return {};
    auto themes = custom_themes_from_text(*bytes);
    // The error text is dropped here; a caller that has to show it uses custom_themes_from_text.
    return themes ? *std::move(themes) : std::vector<CustomTheme>{};
}

namespace {

std::expected<UserListWrite<CustomTheme>, std::string> change_custom_themes(
    const std::function<void(std::vector<CustomTheme>&)>& change) {
    return rewrite_user_list<CustomTheme>(
        themes_path(), custom_themes_from_text,
        [](std::span<const CustomTheme> themes) {
            // The pretty writer takes a vector, so the span is copied into one first.
            return custom_themes_pretty_text(std::vector<CustomTheme>(themes.begin(), themes.end()));
        },
        change, platform::Oversized::keep);
}

}  // namespace

std::expected<UserListWrite<CustomTheme>, std::string> save_custom_theme(const CustomTheme& theme) {
    return change_custom_themes([&](std::vector<CustomTheme>& themes) {
        // Erasing before appending moves a theme saved again to the end: saving B into A, B, C
        // gives A, C, B.
        std::erase_if(themes, [&](const CustomTheme& t) { return t.name == theme.name; });
        themes.push_back(theme);
    });
}

std::expected<UserListWrite<CustomTheme>, std::string> delete_custom_theme(std::string_view name) {
    return change_custom_themes([&](std::vector<CustomTheme>& themes) {
        std::erase_if(themes, [&](const CustomTheme& t) { return t.name == name; });
    });
}

}  // namespace keld
