#include "keld/presets/my_mic.h"

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/temp_user_folders.h"

#include <array>
#include <fstream>
#include <string>

#include <fmt/format.h>

namespace keld {
namespace {

struct ParseCase {
    const char* text;
    std::optional<MicChoice> want;
};

TEST(MyMic, ParseReadsGenericTypesAndDatabaseMicrophones) {
    constexpr std::uint64_t SM7B = 817;
    const std::array cases{
        ParseCase{"generic:5", MicChoice{.type = 5}},
        ParseCase{"generic: 5\n", MicChoice{.type = 5}},
        ParseCase{"GENERIC:3", std::nullopt},
        ParseCase{"  generic: +7 \n", MicChoice{.type = 7}},
        ParseCase{"generic:0", MicChoice{.type = 0}},
        ParseCase{"generic:8", std::nullopt},
        ParseCase{"generic:-1", std::nullopt},
        ParseCase{"generic:", std::nullopt},
        ParseCase{"generic:5x", std::nullopt},
        ParseCase{"generic:99999999999999999999999", std::nullopt},
        ParseCase{"mic:Shure|SM7B|0", MicChoice{.db = SM7B}},
        ParseCase{"mic:shure|sm7b", MicChoice{.db = SM7B}},
        // The variant is kept only below the row's variant count (SM7B has none, CM28 four).
        ParseCase{"mic:Shure|SM7B| 3 ", MicChoice{.db = SM7B, .sw = 0}},
        ParseCase{"mic:Advanced Audio|CM28| 3 ", MicChoice{.db = 1, .sw = 3}},
        ParseCase{"mic:Advanced Audio|CM28|4", MicChoice{.db = 1, .sw = 0}},
        ParseCase{"mic:Shure|SM7B|x", MicChoice{.db = SM7B}},  // a setting that is no number is 0
        ParseCase{"mic:Shure SM7B", std::nullopt},
        ParseCase{"mic:Nobody|SM7B|1", std::nullopt},
        ParseCase{"mic:Shure|SM7B |1", std::nullopt},
        ParseCase{"MIC:Shure|SM7B", std::nullopt},
        ParseCase{"garbage", std::nullopt},
        ParseCase{"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("\"{}\"", c.text));
        EXPECT_EQ(parse_my_mic(c.text), c.want);
    }
}

// The user's folders pointed at a fresh folder for one test, restored afterwards.
class UserFolder : public ::testing::Test {
  protected:
    static void write(const std::filesystem::path& file, std::string_view text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    test::TempUserFolders folders_{"keld_my_mic_test"};
};

TEST_F(UserFolder, PathFollowsAppDataThenHome) {
    EXPECT_EQ(my_mic_path(), folders_.home() / ".config" / "Quillmoor" / "ZT KELD" / "my_mic.txt");
    folders_.set("APPDATA", folders_.root() / "roaming");
    EXPECT_EQ(my_mic_path(), folders_.root() / "roaming" / "Quillmoor" / "ZT KELD" / "my_mic.txt");
    folders_.unset("HOME");
    folders_.unset("APPDATA");
    EXPECT_EQ(my_mic_path(), std::filesystem::path(".") / "Quillmoor" / "ZT KELD" / "my_mic.txt");
}

TEST_F(UserFolder, LoadReadsTheSavedFileAndCreatesNothing) {
    EXPECT_EQ(load_my_mic(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folders_.home() / ".config"));
    write(my_mic_path(), "generic:3\n");
    EXPECT_EQ(load_my_mic(), (MicChoice{.type = 3}));
    write(my_mic_path(), "mic:AEA|KU4|2");
    EXPECT_EQ(load_my_mic(), (MicChoice{.db = 8}));
    write(my_mic_path(), "nonsense");
    EXPECT_EQ(load_my_mic(), std::nullopt);
    // A folder in place of the file is a read error, not a crash.
    std::filesystem::remove(my_mic_path());
    std::filesystem::create_directories(my_mic_path());
    EXPECT_EQ(load_my_mic(), std::nullopt);
}

TEST_F(UserFolder, LoadRefusesAnOversizedFile) {
    write(my_mic_path(), "generic:3" + std::string(MY_MIC_MAX_BYTES, ' '));
    EXPECT_EQ(load_my_mic(), std::nullopt);
}

TEST_F(UserFolder, SavedChoicesReadBackAndForgettingDeletes) {
    const std::uint64_t sm58 = *find_mic("Shure", "SM58"), cm28 = 1;
    struct Case {
        MicChoice choice;
        const char* text;
        MicChoice read;
    };
    const std::array cases{
        Case{{.type = 3}, "generic:3", {.type = 3}},
        Case{{.type = 2, .db = 5000, .sw = 1}, "generic:2", {.type = 2}},  // no listed mic
        Case{{.type = 4, .db = sm58, .sw = 0}, "mic:Shure|SM58|0", {.db = sm58}},
        Case{{.type = 0, .db = cm28, .sw = 2}, "mic:Advanced Audio|CM28|2", {.db = cm28, .sw = 2}},
        Case{{.type = 0, .db = cm28, .sw = 9}, "mic:Advanced Audio|CM28|0", {.db = cm28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(save_my_mic(c.choice));
        EXPECT_EQ(platform::read_file(my_mic_path()).value_or(""), c.text);
        EXPECT_EQ(load_my_mic(), c.read);
    }
    ASSERT_TRUE(forget_my_mic());
    EXPECT_FALSE(std::filesystem::exists(my_mic_path()));
    EXPECT_TRUE(forget_my_mic());  // nothing left to delete still counts as forgotten
    ASSERT_TRUE(save_my_mic({.type = 6}));
    EXPECT_EQ(load_my_mic(), (MicChoice{.type = 6}));
}

TEST_F(UserFolder, AFileThatIsNotMyMicIsKeptAsideAndAFolderInTheWayIsAnError) {
    write(my_mic_path(), "not my mic");
    const auto saved = save_my_mic({.type = 1});
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->kept_as);
    EXPECT_EQ(platform::read_file(*saved->kept_as).value_or(""), "not my mic");
    EXPECT_EQ(load_my_mic(), (MicChoice{.type = 1}));
    // A folder where the file should be: neither saving nor forgetting can succeed, and both say why.
    std::filesystem::remove(my_mic_path());
    std::filesystem::create_directories(my_mic_path() / "inside");
    const auto forgot = forget_my_mic();
    ASSERT_FALSE(forgot);
    EXPECT_NE(forgot.error().find("my_mic.txt"), std::string::npos);
}

}  // namespace
}  // namespace keld
