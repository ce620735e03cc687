#pragma once
// The desktop's open-file dialog: the file chooser of GNOME (zenity) or KDE (kdialog), run as a
// child process. Blocks until the user has chosen or the caller stops it, so never on the main
// or audio thread.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace platform {

struct FileFilter {
    std::string_view label;    // "WAV audio (*.wav)"
    std::string_view pattern;  // "*.wav"; "*.*" for every file
};

// Shows the chooser with `title` and `filters` (the first one selected) and waits for it. The
// chosen path, which exists and is not a folder; nothing when the user cancels or the chooser
// fails; an error when no chooser is installed. The chooser is started with an argument vector,
// never through a shell. A stop request on `stop` closes the chooser (its whole process group)
// and returns nothing at once. [worker thread]
std::expected<std::optional<std::filesystem::path>, std::string> open_file_dialog(
    std::string_view title, std::span<const FileFilter> filters, std::stop_token stop = {});

}  // namespace platform
