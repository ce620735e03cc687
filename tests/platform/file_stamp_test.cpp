#include "platform/file_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(FileStamp, TellsVersionsApartAndSettlesAfterTheLastChange) {
    const test::TempFolder folder("zt_file_stamp");
    const fs::path& dir = folder.path();
    const fs::path file = dir / "stamped.txt";
    EXPECT_FALSE(platform::file_stamp(file).exists);
    std::ofstream(file) << "one";
    const platform::FileStamp first = platform::file_stamp(file);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3u);
    EXPECT_FALSE(first.settled) << "just written";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const platform::FileStamp later = platform::file_stamp(file);
    EXPECT_TRUE(later.settled);
    std::ofstream(file) << "two";  // in place, same size
    EXPECT_NE(platform::file_stamp(file), later);
    std::ofstream(dir / "other.txt") << "one";
    fs::rename(dir / "other.txt", file);
    EXPECT_NE(platform::file_stamp(file).inode, later.inode);
}

}  // namespace
