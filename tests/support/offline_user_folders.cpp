#include "support/offline_user_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/atomic_file.h"
#include "update/update_cache.h"
#include "update/update_check.h"

namespace test {

OfflineUserFolders::OfflineUserFolders(std::string_view tag) : folders_(tag) {
    // The cache's first candidate folder must be the temporary home's.
    folders_.unset("LOCALAPPDATA");
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const update::UpdateCache fresh{static_cast<std::uint64_t>(now), "", "", ""};
    for (const std::string_view word : {"ztkeld", "zttarn"})
        EXPECT_TRUE(platform::write_file_atomic(update::cache_path(word), update::write_update_cache(fresh)))
            << "the " << word << " update cache in " << folders_.home();
}

}  // namespace test
