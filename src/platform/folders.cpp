/*
 * Finds per-user base folders by trying environment variables in a fixed order and taking the
 * first that env_var delivers. The documents folder takes one step more: it reads the desktop's
 * user-dirs.dirs file and falls back to a fixed name under HOME. The paths are not checked for
 * existence, except that the standard library checks the temporary folder.
 */
#include "platform/folders.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/env.h"

namespace platform {

std::filesystem::path roaming_app_data_base() {
    if (auto app_data = env_var("APPDATA")) return *app_data;
    if (auto home = env_var("HOME")) return *home + "/.config";
    return ".";
}

std::optional<std::filesystem::path> local_app_data_base() {
    if (auto local = env_var("LOCALAPPDATA")) return *local;
    return std::nullopt;
}

std::optional<std::filesystem::path> user_profile_base() {
    if (auto profile = env_var("USERPROFILE")) return *profile;
    if (auto home = env_var("HOME")) return *home;
    return std::nullopt;
}

namespace {

// The value of `XDG_DOCUMENTS_DIR="..."` in a user-dirs.dirs text, "$HOME/" expanded; nothing when
// the line is missing, malformed or names HOME itself (the file's way of saying "no such folder").
std::optional<std::filesystem::path> xdg_documents(std::string_view text, const std::string& home) {
    // Holds the opening quote too, so what follows the prefix is the value itself. An indented or
    // commented-out line does not match.
    constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR=\"";
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline gives npos, which is cut to the text's size; `at` then
        // passes the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(KEY)) continue;
        line.remove_prefix(KEY.size());
        const std::size_t close = line.find('"');
        if (close == std::string_view::npos) return std::nullopt;
        line = line.substr(0, close);
        std::string path;
        if (line.starts_with("$HOME")) {
            // Skips the five characters of "$HOME": with home "/home/u", "$HOME/Docs" becomes
            // "/home/u/Docs".
            path = home + std::string(line.substr(5));
        } else if (line.starts_with("/")) {
            path = std::string(line);
        } else {
            return std::nullopt;
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        std::string bare_home = home;
        while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
        // Both sides have lost their trailing slashes, so "$HOME/" counts as HOME itself.
        if (path == bare_home) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> documents_folder() {
    const auto home = env_var("HOME");
    // HOME is required even when XDG_CONFIG_HOME is set, because the file's values may refer to
    // it.
    if (!home) return std::nullopt;
    const auto config = env_var("XDG_CONFIG_HOME");
    const std::filesystem::path dirs =
        (config && !config->empty() ? std::filesystem::path(*config) : join(*home, {".config"})) /
        "user-dirs.dirs";
    constexpr std::size_t MAX_DIRS_BYTES = 64 * 1024;
    if (const auto text = read_file(dirs, MAX_DIRS_BYTES)) {
        if (auto docs = xdg_documents(*text, *home)) return docs;
    }
    // Reached when the file gave no text or no usable entry.
    return join(*home, {"Documents"});
}

std::filesystem::path temp_folder() {
    // With an error code the library call reports a failure here instead of throwing.
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    if (ec) return "/tmp";
    return folder;
}

}  // namespace platform
