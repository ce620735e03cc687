// The link opener: a stand-in xdg-open on PATH records the arguments it was started with.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/atomic_file.h"
#include "support/temp_user_folders.h"
#include "update/open_link.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenLink, PassesTheLinkAsOneArgumentWithoutAShell) {
    test::TempUserFolders folders("open_link");
    const fs::path bin = folders.root() / "bin";
    const fs::path record = folders.root() / "args.txt";
    fs::create_directories(bin);
    const std::string opener = "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + ".tmp'\nmv '" +
                               record.string() + ".tmp' '" + record.string() + "'\n";
    ASSERT_TRUE(platform::write_file_atomic(bin / "xdg-open", opener));
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    folders.set("PATH", bin.string() + ":/usr/bin:/bin");

    // Characters a shell would act on must arrive as they are.
    const std::string link =
        "https://example.com/a b?x=$(touch " + (folders.root() / "pwned").string() + ")&y=';'";
    update::open_link(link);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto args = platform::read_file(record);
    ASSERT_TRUE(args) << "the opener did not run";
    EXPECT_EQ(*args, "1|" + link + "|");
    EXPECT_FALSE(fs::exists(folders.root() / "pwned"));

    // Anything but a web page is not handed to the opener.
    fs::remove(record);
    update::open_link("file:///etc/passwd");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
