#pragma once
// A fresh temporary folder standing in for the user's folders: HOME points at its "home" and
// APPDATA is unset while the object lives, so no user file of the machine running the tests
// is read or written. Every variable it touched is restored, and the folder removed, after.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace test {

class TempUserFolders {
  public:
    // `tag` starts the folder's name (TempFolder). [test-thread]
    explicit TempUserFolders(std::string_view tag);
    ~TempUserFolders();
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const noexcept { return root_.path(); }
    [[nodiscard]] std::filesystem::path home() const { return root() / "home"; }

    // Sets or unsets a variable until the object ends (the first value seen is restored).
    void set(const char* name, const std::filesystem::path& value);
    void unset(const char* name);

  private:
    void remember(const char* name);

    TempFolder root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace test
