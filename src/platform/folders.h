#pragma once
// Base folders of the per-user files, from the environment variables the Windows build reads
// (APPDATA, LOCALAPPDATA, USERPROFILE) with HOME as the Linux stand-in. Callers append their own
// components with `join`; a rule that treats the variables differently (e.g. HOME alone where
// USERPROFILE gets "Documents") reads them with `env_var` itself. Nothing here touches the disk.

#include <filesystem>
#include <optional>

namespace platform {

// APPDATA when set (valid UTF-8); else HOME followed by "/.config"; else ".". Creates nothing. [thread-safe]
std::filesystem::path roaming_app_data_base();
// LOCALAPPDATA when set (valid UTF-8); else nothing. [thread-safe]
std::optional<std::filesystem::path> local_app_data_base();
// USERPROFILE when set (valid UTF-8); else HOME when set; else nothing. [thread-safe]
std::optional<std::filesystem::path> user_profile_base();
// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs (in XDG_CONFIG_HOME, else
// HOME/.config) when it names a folder other than HOME itself; else HOME/Documents; nothing without
// HOME. Creates nothing. [thread-safe]
std::optional<std::filesystem::path> documents_folder();
// The system temporary folder: the one TMPDIR (or TMP, TEMP, TEMPDIR) names when it is a folder, else
// "/tmp". Creates nothing. [thread-safe]
std::filesystem::path temp_folder();

}  // namespace platform
