#pragma once
// A folder of the test's own in the temporary folder: its name is made by mkdtemp, so no other
// process (another case of the same program, another clone's run) can pick it, and it is removed
// with all it holds when the object ends, however the test ends. What a killed process cannot
// remove stays in the temporary folder, which CTest points into the build folder (temp_folder.cmake).

#include <filesystem>
#include <string_view>

namespace test {

class TempFolder {
  public:
    // `tag` starts the folder's name, to tell whose it is. Throws when no folder can be made. [test-thread]
    explicit TempFolder(std::string_view tag);
    // Fails the running test when the folder cannot be removed.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace test
