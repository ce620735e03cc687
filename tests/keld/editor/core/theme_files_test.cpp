#include "keld/editor/core/theme_files.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"

#include <array>
#include <fstream>
#include <iterator>

namespace keld {
namespace {

class ThemesFile : public ::testing::Test {
  protected:
    static void write_themes(std::string_view text) {
        std::filesystem::create_directories(themes_path().parent_path());
        std::ofstream(themes_path(), std::ios::binary) << text;
    }
    static std::string read_text(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    test::TempUserFolders folders_{"keld_theme_files_test"};
};

TEST_F(ThemesFile, SaveWritesPrettyListThatLoadsBack) {
    const std::vector<CustomTheme> themes{{.name = "A", .slots = {{1, 2, 3}}}, {.name = "B", .slots = {}}};
    ASSERT_TRUE(save_custom_theme({.name = "B", .slots = {{9, 9, 9}}}));
    ASSERT_TRUE(save_custom_theme(themes[0]));
    // A theme saved under a name already there takes its place, at the end.
    const auto written = save_custom_theme(themes[1]);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->list, themes);
    EXPECT_EQ(themes_path().filename(), "themes.json");
    EXPECT_EQ(themes_path().parent_path(), settings_path().parent_path());
    EXPECT_EQ(read_text(themes_path()), R"([
  {
    "name": "A",
    "slots": [
      [
        1,
        2,
        3
      ]
    ]
  },
  {
    "name": "B",
    "slots": []
  }
])");
    EXPECT_EQ(load_custom_themes(), themes);
    ASSERT_TRUE(delete_custom_theme("A"));
    ASSERT_TRUE(delete_custom_theme("B"));
    EXPECT_EQ(read_text(themes_path()), "[]");
}

TEST_F(ThemesFile, OneBadThemeEmptiesTheListAndIsKeptBeforeASave) {
    struct Case {
        const char* text;
    };
    constexpr std::array cases{
        Case{R"([{"name":"A","slots":[[300,0,0]]}])"},
        Case{R"([{"name":"A","slots":[[1,2]]}])"},
        Case{R"([{"name":"A","slots":[],"name":"B"}])"},
        Case{R"([{"name":"A","slots":[]},{"name":"B"}])"},
        Case{R"({"name":"A","slots":[]})"},
        Case{R"([{"name":"A","slots":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove(themes_path().string() + ".bad");
        write_themes(c.text);
        EXPECT_TRUE(load_custom_themes().empty());
        const auto written = save_custom_theme({.name = "New", .slots = {}});
        ASSERT_TRUE(written);
        EXPECT_EQ(written->kept_as, themes_path().string() + ".bad");
        EXPECT_EQ(read_text(themes_path().string() + ".bad"), c.text);
        EXPECT_EQ(load_custom_themes().size(), 1u);
    }
    // A readable file is replaced without a kept copy.
    std::filesystem::remove(themes_path().string() + ".bad");
    const auto written = delete_custom_theme("New");
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->kept_as);
    EXPECT_FALSE(std::filesystem::exists(themes_path().string() + ".bad"));
}

TEST_F(ThemesFile, FileTooLargeToReadIsLeftAsItIsAndSaid) {
    write_themes("[]");
    std::filesystem::resize_file(themes_path(), 70u << 20);
    const auto written = save_custom_theme({.name = "Mine", .slots = {}});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "themes.json is larger than 64 MB: not changed");
    EXPECT_EQ(std::filesystem::file_size(themes_path()), 70u << 20);
    EXPECT_FALSE(std::filesystem::exists(themes_path().string() + ".bad"));
}

TEST_F(ThemesFile, ArrayFormAndOtherMembersRead) {
    write_themes(R"([["A",[[1,2,3]]],{"slots":[[4,5,6]],"x":1,"name":"B"}])");
    const std::vector<CustomTheme> want{{.name = "A", .slots = {{1, 2, 3}}},
                                        {.name = "B", .slots = {{4, 5, 6}}}};
    EXPECT_EQ(load_custom_themes(), want);
}

}  // namespace
}  // namespace keld
