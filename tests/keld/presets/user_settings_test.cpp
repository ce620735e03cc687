#include "keld/presets/user_settings.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"

#include <array>
#include <fstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace keld {
namespace {

// The user's folders pointed at a fresh folder for one test, restored afterwards.
class SettingsFolder : public ::testing::Test {
  protected:
    // Settings live below APPDATA when it is set.
    SettingsFolder() { folders_.set("APPDATA", folders_.root() / "roaming"); }
    static void write_settings(std::string_view text) {
        std::filesystem::create_directories(settings_path().parent_path());
        std::ofstream(settings_path()) << text;
    }
    test::TempUserFolders folders_{"keld_settings_test"};
};

TEST_F(SettingsFolder, UserDataDirPrefersAppDataThenHomeThenHere) {
    EXPECT_EQ(user_data_dir(), folders_.root() / "roaming" / "Quillmoor" / "ZT KELD");
    EXPECT_EQ(settings_path(), folders_.root() / "roaming" / "Quillmoor" / "ZT KELD" / "settings.json");
    folders_.unset("APPDATA");
    EXPECT_EQ(user_data_dir(), folders_.home() / ".config" / "Quillmoor" / "ZT KELD");
    folders_.unset("HOME");
    EXPECT_EQ(user_data_dir(), std::filesystem::path(".") / "Quillmoor" / "ZT KELD");
    EXPECT_FALSE(std::filesystem::exists(folders_.root() / "roaming"));  // nothing is created
}

TEST_F(SettingsFolder, ThemeIndexReadsBuiltInAndCustomIndices) {
    struct Case {
        const char* file;  // nullptr: no file
        std::uint64_t want;
    };
    constexpr std::array cases{
        Case{nullptr, 0},
        Case{R"({"theme":9})", 9},
        Case{R"({"theme":12})", 12},
        Case{R"({"theme":13})", 12},
        Case{R"({"theme":1000})", 12},
        Case{R"({"theme":18446744073709551615})", CUSTOM_THEME_INDEX},
        Case{R"({"theme":-1})", 0},
        Case{R"({"theme":2.5})", 0},
        Case{R"({"theme":9.0})", 0},
        Case{R"({"theme":"9"})", 0},
        Case{R"({"zz":1})", 0},
        Case{R"([9])", 0},
        Case{R"({"theme":9)", 0},
        Case{"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        std::error_code ec;
        std::filesystem::remove(settings_path(), ec);
        if (c.file) write_settings(c.file);
        EXPECT_EQ(load_theme_index_setting(), c.want);
    }
}

TEST_F(SettingsFolder, CustomThemeReadsObjectOrPairAndRefusesBadSlots) {
    using Slots = std::vector<std::array<std::uint8_t, 3>>;
    struct Case {
        const char* custom;
        std::optional<CustomTheme> want;
    };
    const std::array cases{
        Case{R"(["Custom",[[1,2,3]]])", CustomTheme{"Custom", Slots{{1, 2, 3}}}},
        Case{R"({"slots":[[0,0,0],[255,255,255]],"x":1,"name":"Mine"})",
             CustomTheme{"Mine", Slots{{0, 0, 0}, {255, 255, 255}}}},
        Case{R"({"name":"Empty","slots":[]})", CustomTheme{"Empty", Slots{}}},
        Case{"null", std::nullopt},
        Case{R"("Custom")", std::nullopt},
        Case{R"({"name":"No slots"})", std::nullopt},
        Case{R"({"name":1,"slots":[]})", std::nullopt},
        Case{R"(["Custom",[[1,2,3]],1])", std::nullopt},
        Case{R"({"name":"a","slots":[[1.0,2,3]]})", std::nullopt},
        Case{R"({"name":"a","slots":[[-1,2,3]]})", std::nullopt},
        Case{R"({"name":"a","slots":[[300,0,0]]})", std::nullopt},
        Case{R"({"name":"a","slots":[[1,2]]})", std::nullopt},
        Case{R"({"name":"a","slots":[[1,2,3,4]]})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.custom);
        write_settings(fmt::format(R"({{"theme":3,"custom":{}}})", c.custom));
        EXPECT_EQ(load_custom_theme_setting(), c.want);
    }
    write_settings(R"({"theme":3})");
    EXPECT_EQ(load_custom_theme_setting(), std::nullopt);
}

TEST(CustomThemeJson, ErrorNamesTheExpectedRecord) {
    const auto result = custom_theme_from_json(nlohmann::json::parse(R"({"name":"a"})"));
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("struct CustomTheme"), std::string::npos);
}

}  // namespace
}  // namespace keld
