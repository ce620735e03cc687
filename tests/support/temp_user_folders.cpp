#include "support/temp_user_folders.h"

#include <cstdlib>
#include <string>

namespace test {

TempUserFolders::TempUserFolders(std::string_view tag) : root_(tag) {
    std::filesystem::create_directory(home());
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
