/*
 * Checks the settings file: where it lies, how its keys are read with fallbacks and limits, and
 * how one key is changed without losing the others. Most tests write a raw text into a temporary
 * folder, call a load or set function and compare the result or the bytes left behind. Setting a
 * key reads the whole object, changes it and writes it back, so the tests insist that damaged,
 * unreadable or oversized files are never silently overwritten and that two processes can write at
 * once. The editor settings are checked from a JSON object alone, with no file.
 */
#include "keld/presets/user_settings.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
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
    // An output stream does not create missing folders, hence the first step. The temporary stream
    // closes at the end of its statement, so the text can be read back right after the call.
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
    // Without HOME the path becomes relative to the current folder, and ".config" is left out.
    folders_.unset("HOME");
    EXPECT_EQ(user_data_dir(), std::filesystem::path(".") / "Quillmoor" / "ZT KELD");
    EXPECT_FALSE(std::filesystem::exists(folders_.root() / "roaming"));  // nothing is created
}

TEST_F(SettingsFolder, ThemeIndexReadsBuiltInAndCustomIndices) {
    struct Case {
        const char* file;  // nullptr: no file
        std::uint64_t want;
    };
    // Built-in indices end at 12, so 13 and 1000 come back as 12. The largest 64-bit value is the
    // exception: it marks the custom theme and must not be limited. Negative numbers, fractions,
    // strings and even 9.0 give 0, as does a text that isn't a valid JSON object.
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
        // Starts from no file, so that a null case really tests a missing one. The error_code form
        // reports a failure without throwing.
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
    // A theme is read from an object with keys in any order or from a pair of name and slots. Each
    // slot needs exactly three integers from 0 to 255; a single bad one, such as 300 or 1.0,
    // refuses the whole theme instead of being adjusted. An empty slot list is accepted.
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
        // Doubled braces are literal ones in a format string, so the value "null" gives
        // {"theme":3,"custom":null}.
        write_settings(fmt::format(R"({{"theme":3,"custom":{}}})", c.custom));
        EXPECT_EQ(load_custom_theme_setting(), c.want);
    }
    // A missing key gives the same result as a refused theme.
    write_settings(R"({"theme":3})");
    EXPECT_EQ(load_custom_theme_setting(), std::nullopt);
}

TEST(CustomThemeJson, ErrorNamesTheExpectedRecord) {
    const auto result = custom_theme_from_json(nlohmann::json::parse(R"({"name":"a"})"));
    ASSERT_FALSE(result.has_value());
    // Looks for a fragment, which leaves the rest of the message free to change.
    EXPECT_NE(result.error().find("struct CustomTheme"), std::string::npos);
}

// Reads in binary so that the bytes are compared as stored. A file that can't be opened gives an
// empty string.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SettingsFolder, SetRewritesTheWholeObjectInKeyOrder) {
    write_settings(R"({"zz":1,"theme":2})");
    ASSERT_TRUE(settings_set("ui_eco", true));
    // The unknown key "zz" survives the rewrite, and the new key is placed by name, not at the
    // end.
    EXPECT_EQ(read_text(settings_path()), R"({"theme":2,"ui_eco":true,"zz":1})");
    EXPECT_EQ(settings_get("zz"), nlohmann::json(1));
    EXPECT_EQ(settings_get("missing"), std::nullopt);
    // The text size goes out as its f32 value widened; a non-finite value as null.
    ASSERT_TRUE(settings_set("font_scale", static_cast<double>(1.1f)));
    // 1.1f is slightly above 1.1, and widening it to double makes the difference visible in the
    // text. A value set as the double 1.1 would not match here.
    EXPECT_NE(read_text(settings_path()).find(R"("font_scale":1.100000023841858)"), std::string::npos);
    // A normal change of a readable file must leave no kept copy behind.
    EXPECT_FALSE(std::filesystem::exists(settings_path().string() + ".bad"));
}

TEST_F(SettingsFolder, SetCreatesTheFolderAndAFileOfOneKey) {
    // Nothing has created the folder yet: the fixture sets a variable but makes no directories
    // below it.
    ASSERT_TRUE(save_theme_index_setting(9));
    EXPECT_EQ(read_text(settings_path()), R"({"theme":9})");
    EXPECT_EQ(load_theme_index_setting(), 9u);
}

TEST_F(SettingsFolder, EachUnreadableFileIsKeptAsideUnderANameOfItsOwn) {
    // An array instead of an object, an object cut short, and bytes that aren't UTF-8.
    const std::array texts{"[1,2]", R"({"theme":9)", "\xff\xfe"};
    // The first copy is named ".bad", the following ones ".bad.1" and ".bad.2".
    const auto kept = [](std::size_t i) {
        return settings_path().string() + (i == 0 ? std::string(".bad") : fmt::format(".bad.{}", i));
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        write_settings(texts[i]);
        // Loading a damaged file gives an empty object, so lookups report the key as absent rather
        // than failing.
        EXPECT_EQ(load_settings_map(), nlohmann::json::object());
        EXPECT_EQ(settings_get("theme"), std::nullopt);
        const auto written = settings_set("pad_latch", true);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->kept_as, kept(i));
        // Nothing is carried over from the damaged text, not even the readable "theme" in the
        // second one; its content lives on in the copy.
        EXPECT_EQ(read_text(settings_path()), R"({"pad_latch":true})");
    }
    // The second damaged file did not replace the first one's copy.
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(read_text(kept(i)), texts[i]);
}

TEST_F(SettingsFolder, UnkeepableFileIsNotReplaced) {
    write_settings("[1]");
    // Every name a kept copy may take is a folder that cannot be replaced.
    for (const char* suffix : {".bad", ".bad.1", ".bad.2", ".bad.3", ".bad.4"})
        std::filesystem::create_directories(settings_path().string() + suffix + "/x");
    // The "x" inside makes every such folder non-empty, and a rename can't replace a non-empty
    // folder. With nowhere to keep the old file, the setting has to fail, since writing would
    // destroy the user's data.
    const auto result = settings_set("ui_eco", true);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("settings.json"), std::string::npos);
    EXPECT_EQ(read_text(settings_path()), "[1]");
}

TEST_F(SettingsFolder, FileTooLargeToReadIsNotChanged) {
    write_settings("{}");
    // 70 << 20 is 73400320 bytes, above the 64 MB limit. Unlike a damaged file, an oversized one
    // is not moved aside: the change is refused and the file stays where it is.
    std::filesystem::resize_file(settings_path(), 70u << 20);
    const auto result = save_theme_index_setting(3);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "settings.json is larger than 64 MB: not changed");
    EXPECT_EQ(std::filesystem::file_size(settings_path()), 70u << 20);
}

TEST_F(SettingsFolder, TwoProcessesSettingKeysAtOnceKeepEveryKey) {
    constexpr int KEYS = 100;
    std::array<pid_t, 2> children{};
    for (std::size_t c = 0; c < children.size(); ++c) {
        // Real processes are needed here, because a lock that works between threads alone would
        // pass a threaded test.
        children[c] = ::fork();
        // fork returns -1 on failure, 0 in the child and the child's id in the parent.
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            bool ok = true;
            // Every call rewrites the whole file, so a process that read before the other one
            // wrote would erase that key. The call stands before "&& ok" so that it still runs
            // after an earlier failure. The child leaves through _exit, which skips destructors
            // and the test framework's own shutdown.
            for (int k = 0; k < KEYS; ++k)
                ok = settings_set(fmt::format("w{}_{}", c, k), k).has_value() && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    // Both children must have ended before the file is read. A child killed by a signal fails the
    // WIFEXITED check.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto map = load_settings_map();
    // All 200 keys are looked up; -1 stands for a missing one and can't be mistaken for a stored
    // value, as those start at 0.
    for (std::size_t c = 0; c < children.size(); ++c)
        for (int k = 0; k < KEYS; ++k) EXPECT_EQ(map.value(fmt::format("w{}_{}", c, k), -1), k);
}

TEST_F(SettingsFolder, FileThatCannotBeReadIsNotReplaced) {
    // The inner "x" keeps the folder from being empty, so it couldn't be replaced by a plain file
    // either.
    std::filesystem::create_directories(settings_path() / "x");  // in the way, and not readable
    const auto result = settings_set("ui_eco", true);
    ASSERT_FALSE(result);
    // Failing to read is kept apart from reading something damaged: the content is unknown here,
    // so nothing is moved or written.
    EXPECT_NE(result.error().find("could not be read"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(settings_path() / "x"));
}

TEST_F(SettingsFolder, CustomThemeSaveWritesIndexAndTheme) {
    const CustomTheme theme{.name = "Mine", .slots = {{1, 2, 3}, {4, 5, 6}}};
    write_settings(R"({"theme":4})");
    ASSERT_TRUE(save_custom_theme_setting(theme));
    // One call stores both keys, replacing the earlier index 4 by the largest 64-bit value. An
    // index without its theme, or the reverse, would leave the two out of step.
    EXPECT_EQ(read_text(settings_path()),
              R"({"custom":{"name":"Mine","slots":[[1,2,3],[4,5,6]]},"theme":18446744073709551615})");
    EXPECT_EQ(load_theme_index_setting(), CUSTOM_THEME_INDEX);
    EXPECT_EQ(load_custom_theme_setting(), theme);
}

TEST(EditorSettingsKeys, EachKeyReadsAsItsRuleSays) {
    struct Case {
        const char* map;
        EditorSettings want;
    };
    // Switches accept true but not 1 or "true". The text size is held between 0.85 and 1.2, so 2
    // gives 1.2 and 1e300 does as well. The view takes whole numbers from 0 and is cut to 4: 9
    // gives 4, but -1 and 2.0 fall back to the default instead of the nearest allowed value.
    const std::array cases{
        Case{"{}", {}},
        Case{R"({"ui_eco":true,"pad_latch":true})", {.ui_eco = true, .pad_latch = true}},
        Case{R"({"ui_eco":1,"pad_latch":"true"})", {}},
        Case{R"({"font_scale":2})", {.font_scale = 1.2f}},
        Case{R"({"font_scale":0.5})", {.font_scale = 0.85f}},
        Case{R"({"font_scale":1.1})", {.font_scale = 1.1f}},
        Case{R"({"font_scale":true})", {}},
        Case{R"({"font_scale":"1.1"})", {}},
        Case{R"({"font_scale":1e300})", {.font_scale = 1.2f}},
        Case{R"({"out_view":9})", {.out_view = 4}},
        Case{R"({"out_view":3})", {.out_view = 3}},
        Case{R"({"out_view":-1})", {}},
        Case{R"({"out_view":2.0})", {}},
        Case{R"({"out_view":2.5})", {}},
        Case{R"({"out_view":7})", {.out_view = 4}},
        Case{R"({"out_view":18446744073709551615})", {.out_view = 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        const EditorSettings got = editor_settings_from(nlohmann::json::parse(c.map));
        // Fields are compared one by one, so a new field needs its own line here to be checked.
        EXPECT_EQ(got.ui_eco, c.want.ui_eco);
        EXPECT_EQ(got.font_scale, c.want.font_scale);
        EXPECT_EQ(got.out_view, c.want.out_view);
        EXPECT_EQ(got.pad_latch, c.want.pad_latch);
    }
}

}  // namespace
}  // namespace keld
