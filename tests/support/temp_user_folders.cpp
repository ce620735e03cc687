#include "support/temp_user_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace test {

TempUserFolders::TempUserFolders(std::string_view tag)
    : root_(std::filesystem::temp_directory_path() / (std::string(tag) + "_" + std::to_string(::getpid()))) {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::create_directories(home());
    set("HOME", home());
    unset("APPDATA");
}

TempUserFolders::~TempUserFolders() {
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TempUserFolders::remember(const char* name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name);
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
}

void TempUserFolders::set(const char* name, const std::filesystem::path& value) {
    remember(name);
    ::setenv(name, value.c_str(), 1);
}

void TempUserFolders::unset(const char* name) {
    remember(name);
    ::unsetenv(name);
}

}  // namespace test
