/*
 * Runs the file dialog against small shell scripts that take the place of zenity and kdialog. A
 * test writes the answer and exit status to files, installs a script under a chooser's name and
 * calls the dialog; the script records its arguments, which the test then compares. PATH points
 * only at the test's folder, so the test alone decides which choosers exist. One test uses a
 * script that never answers, to check that a stop request ends it.
 */
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace platform {
namespace {

// A folder on PATH holding stand-ins for the desktop's choosers: each writes its arguments, one
// per line, to args.txt, prints answer.txt and exits with the status in status.txt.
class FakeChooser : public ::testing::Test {
  protected:
    // PATH is replaced, not extended, so that a chooser installed on the machine is not found. The
    // defaults are an empty answer and status 0.
    void SetUp() override {
        if (const char* p = std::getenv("PATH")) old_path = p;
        ::setenv("PATH", dir.c_str(), 1);
        answer("");
        status(0);
    }
    void TearDown() override { ::setenv("PATH", old_path.c_str(), 1); }

    // The script finds its folder by cutting the last part off $0. It calls cat by its full path
    // because PATH holds only the test's folder; the other commands it uses are built into the
    // shell.
    void install(const char* program) const {
        const auto path = dir / program;
        std::ofstream(path) << "#!/bin/sh\n"
                               "d=\"${0%/*}\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args.txt\"\n"
                               "/bin/cat \"$d/answer.txt\"\n"
                               "read -r code < \"$d/status.txt\"\n"
                               "exit \"$code\"\n";
        ::chmod(path.c_str(), 0755);
    }
    void answer(const std::string& text) const { std::ofstream(dir / "answer.txt") << text; }
    void status(int code) const { std::ofstream(dir / "status.txt") << code; }
    std::vector<std::string> args() const {
        std::ifstream in(dir / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    ::test::TempFolder folder{"zt_file_dialog"};
    // Declared after the temporary folder, from which it is initialized.
    const std::filesystem::path dir = folder.path();
    std::string old_path;
};

// The pattern "*.*" has to reach both choosers as "*", since taken as a glob it would hide files
// without a dot in their name.
constexpr std::array FILTERS{FileFilter{"WAV audio (*.wav)", "*.wav"}, FileFilter{"All files", "*.*"}};
// Characters a shell would act on reach the chooser as they are.
constexpr std::string_view TITLE = "Pick \"one\"; $(touch x) `y` & *";

TEST_F(FakeChooser, ZenityGetsAnArgumentVectorAndItsAnswerIsTheChosenFile) {
    install("zenity");
    const auto chosen_file = dir / "take one.wav";
    std::ofstream(chosen_file) << "RIFF";
    // The newline ends the chooser's output and must not become part of the chosen path.
    answer(chosen_file.string() + "\n");
    const auto chosen = open_file_dialog(TITLE, FILTERS);
    ASSERT_TRUE(chosen.has_value()) << chosen.error();
    EXPECT_EQ(*chosen, chosen_file);
    const std::vector<std::string> want{"--file-selection", "--title=" + std::string(TITLE),
                                        "--file-filter=WAV audio (*.wav) | *.wav",
                                        "--file-filter=All files | *"};
    EXPECT_EQ(args(), want);
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(FakeChooser, KdialogIsTheFallback) {
    install("kdialog");
    const auto chosen_file = dir / "a.wav";
    std::ofstream(chosen_file) << "RIFF";
    answer(chosen_file.string() + "\n");
    const auto chosen = open_file_dialog(TITLE, FILTERS);
    ASSERT_TRUE(chosen.has_value()) << chosen.error();
    EXPECT_EQ(*chosen, chosen_file);
    const auto got = args();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "--title");
    EXPECT_EQ(got[1], TITLE);
    EXPECT_EQ(got[2], "--getopenfilename");
    // Filters are joined with ";;" into one argument. The one before it, kdialog's start folder,
    // is not compared.
    EXPECT_EQ(got[4], "WAV audio (*.wav);;All files (*)");
}

TEST_F(FakeChooser, CancelFailureAndMissingFilesChooseNothing) {
    install("zenity");
    struct Case {
        const char* name;
        std::string answer;
        int status;
    };
    // Most of these look like a choice in one respect: status 5 comes with the path of an existing
    // file, and both of the two lines name one. A usable answer needs status 0 and a single line
    // that names an existing file, not a folder.
    const std::array cases{
        Case{"cancelled", "", 1},
        Case{"failed with output", (dir / "answer.txt").string() + "\n", 5},
        Case{"missing file", (dir / "gone.wav").string() + "\n", 0},
        Case{"a folder", dir.string() + "\n", 0},
        Case{"two lines", (dir / "answer.txt").string() + "\n" + (dir / "answer.txt").string() + "\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.answer);
        status(c.status);
        const auto chosen = open_file_dialog(TITLE, FILTERS);
        // Choosing nothing is a success with an empty optional; the error is kept for a dialog
        // that could not be shown.
        ASSERT_TRUE(chosen.has_value()) << chosen.error();
        EXPECT_FALSE(chosen->has_value());
    }
}

TEST_F(FakeChooser, AStopClosesAChooserThatNeverAnswers) {
    // exec lets sleep take over the shell's process, so the recorded pid is that of the sleeping
    // program and no child is left when it is ended.
    const auto program = dir / "zenity";
    std::ofstream(program) << "#!/bin/sh\n"
                              "echo $$ > \"${0%/*}/pid.txt\"\n"
                              "exec /bin/sleep 600\n";
    ::chmod(program.c_str(), 0755);
    std::stop_source stop;
    // The outer optional tells that the call returned, the expected whether it failed, and the
    // inner optional whether a file was chosen.
    std::optional<std::expected<std::optional<std::filesystem::path>, std::string>> chosen;
    std::thread chooser([&] { chosen = open_file_dialog(TITLE, FILTERS, stop.get_token()); });
    pid_t pid = 0;
    // Waits until the script has written its pid, so that the stop meets a running chooser. A
    // missing or still empty file leaves the pid at 0 and the loop goes on.
    while (pid == 0) {
        std::ifstream(dir / "pid.txt") >> pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto start = std::chrono::steady_clock::now();
    stop.request_stop();
    chooser.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_TRUE(chosen.has_value());
    ASSERT_TRUE(chosen->has_value()) << chosen->error();
    EXPECT_FALSE(chosen->value().has_value());
    // Closed and reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    // Signal 0 only asks whether the process exists. An ended child that nobody has waited for
    // would still be found, so ESRCH shows that it was reaped as well.
    EXPECT_EQ(errno, ESRCH);
}

// With nothing installed the result is an error, unlike a cancelled dialog, so a caller can tell
// the user what is missing.
TEST_F(FakeChooser, NoChooserIsAnError) {
    const auto chosen = open_file_dialog(TITLE, FILTERS);
    ASSERT_FALSE(chosen.has_value());
    EXPECT_EQ(chosen.error(), "No file chooser was found: install zenity or kdialog to pick files.");
}

}  // namespace
}  // namespace platform
