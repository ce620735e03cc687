#pragma once
// A user folder of its own for a test that activates a plug-in: a TempUserFolders in which each
// product's daily update check was done just now, so the check that activation starts finds
// nothing to do and no test reaches the network.

#include <string_view>

#include "support/temp_user_folders.h"

namespace test {

class OfflineUserFolders {
  public:
    // `tag` starts the folder's name (TempFolder). [test-thread]
    explicit OfflineUserFolders(std::string_view tag);

    [[nodiscard]] const TempUserFolders& folders() const noexcept { return folders_; }

  private:
    TempUserFolders folders_;
};

}  // namespace test
