#include "keld/editor/core/theme_files.h"

#include <fmt/format.h>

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
    return themes ? *std::move(themes) : std::vector<CustomTheme>{};
}

std::expected<void, std::string> save_custom_themes(const std::vector<CustomTheme>& themes) {
    const auto path = themes_path();
    const auto old = read_before_rewrite(path);
    if (!old) return std::unexpected(old.error());
    if (const auto& bytes = *old; bytes && !custom_themes_from_text(*bytes)) {
        if (auto kept = keep_unreadable_file(path, *bytes); !kept)
            return std::unexpected(
                fmt::format("{} was not replaced: its unreadable content could not be kept ({})",
                            path.string(), kept.error()));
    }
    return platform::write_file_atomic(path, custom_themes_pretty_text(themes));
}

}  // namespace keld
