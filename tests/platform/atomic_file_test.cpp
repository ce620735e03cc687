/*
 * Checks that an atomic write either replaces the whole file or leaves the old bytes in place, and
 * that failed reads and writes name the path. Each test works in a temporary folder of its own,
 * writes through the platform function and compares the bytes and the names left on disk. Failures
 * are forced through folder permissions and through the file-size limit of the process, which has
 * to be put back before the test goes on.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
  protected:
    // Only the named files are left: no temporary file survives.
    std::vector<std::string> entries() const {
        // Folders are listed too, each by its last name only. The sort is needed because directory
        // iteration has no fixed order.
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TempFolder folder_{"zt_atomic_file"};
    // Initialized from the temporary folder, so it has to be declared after it.
    const fs::path dir_ = folder_.path();
};

TEST_F(AtomicFile, WritesCreatesFoldersAndReplaces) {
    const fs::path target = dir_ / "Quillmoor" / "ZT KELD" / "settings.json";
    // The length is given because the text holds a zero byte, where a plain C string would end
    // after "a".
    const std::string binary{"a\0b\xFF\n", 5};
    ASSERT_TRUE(platform::write_file_atomic(target, binary));
    EXPECT_EQ(test::file_bytes(target), binary);

    ::chmod(target.c_str(), 0600);
    // The mode was just narrowed to 0600. The replacement has to keep it and not fall back to the
    // mode of a newly created file.
    ASSERT_TRUE(platform::write_file_atomic(target, "{}"));
    EXPECT_EQ(test::file_bytes(target), "{}");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(platform::write_file_atomic(target, ""));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"Quillmoor", "ZT KELD", "settings.json"}));
}

TEST_F(AtomicFile, MissingFolderWithoutCreateDirsFails) {
    const fs::path target = dir_ / "missing" / "a.json";
    const auto result = platform::write_file_atomic(target, "x", false);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(target.string()), std::string::npos) << result.error();
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(AtomicFile, UnwritableFolderKeepsOldFile) {
    // Root may write whatever the mode says, so the write below would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    const fs::path target = dir_ / "a.json";
    ASSERT_TRUE(platform::write_file_atomic(target, "old"));
    // Without the write bit no entry can be created or renamed in the folder, while the old file
    // can still be opened and read.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = platform::write_file_atomic(target, "new");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(target.string()), std::string::npos) << result.error();
    // The first letter is left out so that either case matches.
    EXPECT_NE(result.error().find("ermission denied"), std::string::npos) << result.error();
    EXPECT_EQ(test::file_bytes(target), "old");
}

// A write that fails halfway (here: the file-size limit, which binds root too) must leave the old file
// whole and no temporary file behind.
TEST_F(AtomicFile, FailedWriteKeepsOldFileAndCleansUp) {
    const fs::path target = dir_ / "a.json";
    ASSERT_TRUE(platform::write_file_atomic(target, "old"));
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    const auto saved_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Four of the 100 bytes fit, so the write breaks off partway. Only the soft limit is lowered,
    // since an unprivileged process could not raise the hard limit again.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto result = platform::write_file_atomic(target, std::string(100, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, saved_handler);
    // Checked only after the limit and the handler are restored: a failing ASSERT leaves the
    // function, and later tests would run under the 4-byte limit.
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(target.string()), std::string::npos) << result.error();
    EXPECT_EQ(test::file_bytes(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.json"});
}

TEST_F(AtomicFile, ReadFileReportsPathAndCause) {
    const fs::path file = dir_ / "a.json";
    ASSERT_TRUE(platform::write_file_atomic(file, "0123456789"));
    EXPECT_EQ(platform::read_file(file).value(), "0123456789");
    // The maximum is inclusive: 10 bytes pass with a maximum of 10 and fail with 9.
    EXPECT_EQ(platform::read_file(file, 10).value(), "0123456789");

    struct Case {
        fs::path path;
        std::size_t max;
        const char* cause;
    };
    const std::array cases{
        Case{dir_ / "missing.json", 100, "No such file"},
        Case{dir_, 100, "directory"},
        Case{file, 9, "larger than 9 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto result = platform::read_file(c.path, c.max);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(c.path.string()), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.cause), std::string::npos) << result.error();
    }
}

TEST_F(AtomicFile, ReadFileReadsPastAReportedSizeOfZero) {
    // /proc files report size 0 but have content.
    const auto result = platform::read_file("/proc/self/status");
    ASSERT_TRUE(result) << result.error();
    EXPECT_NE(result->find("Name:"), std::string::npos);
    // The maximum has to hold for the bytes actually read; the reported size of 0 would pass any
    // check.
    EXPECT_FALSE(platform::read_file("/proc/self/status", 8));
}

}  // namespace
