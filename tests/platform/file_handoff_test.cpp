// Handing a file to the desktop: the URI, SHOW FILE's command lines run by a recording double and
// by the real process starter against stand-in programs on PATH, and the pending drag.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_handoff.h"
#include "support/temp_user_folders.h"

namespace platform {
namespace {

TEST(FileHandoff, UriPercentEncodesAllButUnreservedBytes) {
    EXPECT_EQ(file_uri("/home/a b/it's \"x\"/Vocal 001.wav"),
              "file:///home/a%20b/it%27s%20%22x%22/Vocal%20001.wav");
    EXPECT_EQ(file_uri("/tmp/\xc3\xa9t\xc3\xa9.mid"), "file:///tmp/%C3%A9t%C3%A9.mid");
}

TEST(FileHandoff, ShowFileHandsThePathAsOneArgument) {
    const std::filesystem::path file = "/home/a b/it's; rm -rf x/Vocal 001.wav";
    std::vector<std::vector<std::string>> seen;
    show_file_in_explorer(file, [&](std::vector<std::vector<std::string>> c) { seen = std::move(c); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0][0], "gdbus");
    EXPECT_EQ(seen[0][9], "['file:///home/a%20b/it%27s%3B%20rm%20-rf%20x/Vocal%20001.wav']");
    EXPECT_EQ(seen[1], (std::vector<std::string>{"xdg-open", "/home/a b/it's; rm -rf x"}));
}

TEST(FileHandoff, TheStarterFallsBackToTheFolderWhenTheFileManagerFails) {
    test::TempUserFolders folders("file_handoff_starter");
    const auto bin = folders.root() / "bin";
    const auto log = folders.root() / "opened.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "gdbus") << "#!/bin/sh\nexit 1\n";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '"
                                    << log.string() << ".part'; done\nmv '" << log.string() << ".part' '"
                                    << log.string() << "'\n";
    for (const char* name : {"gdbus", "xdg-open"})
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    folders.set("PATH", bin.string() + ":" + saved);

    const auto dir = folders.root() / "my \"take\" folder";
    show_file_in_explorer(dir / "Vocal 001.wav");
    for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[" + dir.string() + "]\n");
}

TEST(FileHandoff, PendingDragKeepsTheNewestRequest) {
    EXPECT_FALSE(begin_drag_out("/tmp/a.wav")) << "no drag step on this thread";
    EXPECT_FALSE(take_pending_drag());
    int asked = 0;
    set_drag_runner(
        DragRunner{.window_under_pointer = [] { return 77ul; }, .request_drag = [&] { ++asked; }});
    EXPECT_TRUE(begin_drag_out("/tmp/a.wav"));
    EXPECT_TRUE(begin_drag_out("/tmp/b.mid"));
    EXPECT_EQ(asked, 2);
    const auto drag = take_pending_drag();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->file, "/tmp/b.mid");
    EXPECT_EQ(drag->target, 77ul);
    EXPECT_FALSE(take_pending_drag()) << "taken once";
    set_drag_runner(std::nullopt);
}

}  // namespace
}  // namespace platform
