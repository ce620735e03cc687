// Linked into the test programs that activate ZT KELD: the whole program runs in a user folder of
// its own, where the update check that activation starts has nothing to do (no test reaches the
// network, no user file of the machine is read or written).

#include <gtest/gtest.h>

#include <optional>

#include "support/offline_user_folders.h"

namespace {

class OfflineUserFoldersEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override { folders_.emplace("offline_user_folders"); }
    void TearDown() override { folders_.reset(); }

  private:
    std::optional<test::OfflineUserFolders> folders_;
};

[[maybe_unused]] const ::testing::Environment* const ENVIRONMENT =
    ::testing::AddGlobalTestEnvironment(new OfflineUserFoldersEnvironment);

}  // namespace
