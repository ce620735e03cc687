#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "platform/shared_file.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class SharedFile : public ::testing::Test {
  protected:
    static void put(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path file() const { return dir_ / "list.txt"; }

    // Lines are the file's form; a text starting with '!' is damaged.
    static std::optional<std::string> append(std::optional<std::string_view> text, std::string_view line) {
        if (text && text->starts_with('!')) return std::nullopt;
        return std::string(text.value_or("")) + std::string(line) + "\n";
    }

    test::TempFolder folder_{"zt_shared_file"};
    const fs::path dir_ = folder_.path();
};

TEST_F(SharedFile, DamagedFilesAreKeptUnderFreeNamesThenOverTheOldest) {
    const auto name = [&](int k) {
        return file().string() + (k == 0 ? std::string(".bad") : fmt::format(".bad.{}", k));
    };
    for (int k = 0; k < platform::ASIDE_COPIES; ++k) {
        put(file(), fmt::format("!{}", k));
        const auto written =
            platform::rewrite_shared_file(file(), [](auto text) { return append(text, "a"); });
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(written->kept_as, name(k));
        EXPECT_EQ(test::file_bytes(file()), "a\n");
    }
    // All names taken: the copy with the oldest time gives way, whatever its number.
    const auto now = fs::file_time_type::clock::now();
    for (int k = 0; k < platform::ASIDE_COPIES; ++k)
        fs::last_write_time(name(k), now - std::chrono::hours(10 - k));
    fs::last_write_time(name(2), now - std::chrono::hours(20));
    put(file(), "!new");
    const auto written = platform::rewrite_shared_file(file(), [](auto text) { return append(text, "b"); });
    ASSERT_TRUE(written);
    EXPECT_EQ(written->kept_as, name(2));
    EXPECT_EQ(test::file_bytes(name(2)), "!new");
    EXPECT_EQ(test::file_bytes(name(0)), "!0");
    EXPECT_EQ(test::file_bytes(name(4)), "!4");
}

TEST_F(SharedFile, ReadableFileIsChangedWhereItStands) {
    put(file(), "x\n");
    const auto written = platform::rewrite_shared_file(file(), [](auto text) { return append(text, "y"); });
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->kept_as);
    EXPECT_EQ(test::file_bytes(file()), "x\ny\n");
    EXPECT_FALSE(fs::exists(file().string() + ".bad"));
}

TEST_F(SharedFile, OversizedFileIsLeftOrKeptAsAsked) {
    put(file(), "x\n");
    fs::resize_file(file(), platform::SHARED_FILE_MAX_BYTES + 1);
    const auto left = platform::rewrite_shared_file(
        file(), [](auto text) { return append(text, "y"); }, platform::Oversized::keep);
    ASSERT_FALSE(left);
    EXPECT_EQ(left.error(), "list.txt is larger than 64 MB: not changed");
    EXPECT_EQ(fs::file_size(file()), platform::SHARED_FILE_MAX_BYTES + 1);

    const auto kept = platform::rewrite_shared_file(file(), [](auto text) { return append(text, "y"); });
    ASSERT_TRUE(kept);
    EXPECT_EQ(fs::file_size(*kept->kept_as), platform::SHARED_FILE_MAX_BYTES + 1);
    EXPECT_EQ(test::file_bytes(file()), "y\n");
}

TEST_F(SharedFile, TwoThreadsAppendingAtOnceLoseNoLine) {
    // Two editors in one host: each rewrite opens the lock file for itself.
    constexpr int LINES = 100;
    const auto writer = [&](char who) {
        for (int k = 0; k < LINES; ++k)
            ASSERT_TRUE(platform::rewrite_shared_file(
                file(), [&](auto text) { return append(text, fmt::format("{}{}", who, k)); }));
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::set<std::string> lines;
    std::istringstream in(test::file_bytes(file()));
    for (std::string line; std::getline(in, line);) lines.insert(line);
    EXPECT_EQ(lines.size(), 2u * LINES);
    for (const char who : {'a', 'b'})
        for (int k = 0; k < LINES; ++k) EXPECT_TRUE(lines.contains(fmt::format("{}{}", who, k))) << who << k;
}

}  // namespace
