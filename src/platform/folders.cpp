#include "platform/folders.h"

#include <system_error>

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

std::filesystem::path temp_folder() {
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    if (ec) return "/tmp";
    return folder;
}

}  // namespace platform
