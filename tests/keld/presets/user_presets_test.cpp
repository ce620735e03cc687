/*
 * Checks the user preset list from its sort order and text form up to the file on disk. The first
 * tests work on names, strings and lists in memory; the fixture tests go through reading and
 * updating the file in a temporary folder. Parsing a text reports a missing version as 0, and
 * reading the file then migrates old values and sorts the list. A file that can't be used reads as
 * an empty list with a problem text, and the next update moves it aside before writing.
 */
#include "keld/presets/user_presets.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"
#include "support/test_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "keld/presets/preset_list_order.h"

namespace keld {
namespace {

class UserPresetsFile : public ::testing::Test {
  protected:
    // The member folders_ is constructed before this body runs, so the redirect can already use
    // its root.
    UserPresetsFile() { folders_.set("APPDATA", folders_.root() / "roaming"); }
    static void put_file(std::string_view bytes) { test::put_file(user_presets_path(), bytes); }
    test::TempUserFolders folders_{"keld_user_presets_test"};
};

// Builds a preset at the current version and without modulation, so it comes back from a file
// unchanged by migration.
UserPreset preset(std::string name, std::map<std::string, float> values) {
    return UserPreset{std::move(name), std::move(values), USER_PRESET_VERSION, std::nullopt};
}

// Names are compared with letter case folded, and the raw bytes decide only between names that
// fold to the same text.
TEST(NameOrder, CaseFoldedFirstThenBytes) {
    std::vector<std::string> names{"beta",
                                   "alpha",
                                   "Alpha",
                                   "\xC3\x89"
                                   "cho",
                                   "echo",
                                   "al",
                                   "\xC3\xA9"
                                   "cho"};
    // A stable sort leaves equal elements in input order. As "alpha" is listed before "Alpha", the
    // expected swap proves that the comparison itself breaks the tie.
    std::ranges::stable_sort(names, preset_list_less);
    // "É" lower-cases to "é", which sorts after every ASCII letter; the upper-case byte first on a tie.
    EXPECT_EQ(names, (std::vector<std::string>{"al", "Alpha", "alpha", "beta", "echo",
                                               "\xC3\x89"
                                               "cho",
                                               "\xC3\xA9"
                                               "cho"}));
    EXPECT_EQ(preset_list_order("a", "a"), std::strong_ordering::equal);

    // ASCII punctuation between the two cases: "[" and "_" sort before the lower-cased letters.
    std::vector<std::string> ascii{"Zeta", "a-b", "_u", "A b", "[x]"};
    // By raw bytes "Zeta" would come before "[x]", since "Z" is 0x5A and "[" is 0x5B; folded to
    // "z", 0x7A, it goes last. "A b" precedes "a-b" because a space is below "-".
    std::ranges::stable_sort(ascii, preset_list_less);
    EXPECT_EQ(ascii, (std::vector<std::string>{"[x]", "_u", "A b", "a-b", "Zeta"}));
    // Without the byte tie-break, names that differ in case alone are equivalent, and a shorter
    // name sorts before a longer one that it begins.
    EXPECT_EQ(name_order("ALPHA", "alpha"), std::weak_ordering::equivalent);
    EXPECT_EQ(name_order("alp", "ALPHA"), std::weak_ordering::less);
}

TEST(UserPresetText, FieldOrderByteOrderedKeysAndExactFloats) {
    // The floats are picked to be hard to print: 0.1 has no exact binary form, 1e-7 is tiny,
    // 123456.79 needs all its digits, and -0.0 has a sign that is easily lost.
    UserPreset with_mod = preset("Mine", {{"b", 0.1f}, {"B", 1e-7f}, {"a", 123456.79f}, {"Z", -0.0f}});
    with_mod.modcfg = mod_config_default();
    const std::vector<UserPreset> list{with_mod, preset("Plain", {{"x", 3.0f}})};
    const std::string text = user_presets_text(list);

    const auto at = [&](std::string_view needle, std::size_t from = 0) { return text.find(needle, from); };
    const std::size_t second = at("\"Plain\"");
    EXPECT_LT(at("\"name\""), at("\"values\""));
    // The version is spelled out here, so this text has to follow when USER_PRESET_VERSION
    // changes.
    EXPECT_LT(at("\"values\""), at("\"ver\": 25"));
    EXPECT_LT(at("\"ver\": 25"), at("\"modcfg\""));
    // Byte order puts upper-case keys first: "B", "Z", "a", "b".
    EXPECT_LT(at("\"B\""), at("\"Z\""));
    EXPECT_LT(at("\"Z\""), at("\"a\""));
    // The search starts at the second record, because the first one does have the key.
    EXPECT_EQ(at("\"modcfg\"", second), std::string::npos);  // no modulation, no key
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix check, indentation included.
    EXPECT_EQ(text.rfind("[\n  {\n    \"name\": \"Mine\",\n    \"values\": {\n      \"B\": ", 0), 0u);

    const auto back = user_presets_from_text(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, list);
    // -0.0 equals 0.0 in a float comparison, so the list check above would not notice a lost sign.
    EXPECT_TRUE(std::signbit(back->front().values.at("Z")));
}

TEST(UserPresetText, RefusesWholeFileOnAnyBadRecord) {
    // The third text has a good first record and is refused all the same. Others have a number
    // given as a string, a key given twice, a negative version, text after the list, or a name
    // that isn't UTF-8.
    constexpr std::array<std::string_view, 9> bad{
        "",
        "{}",
        R"([{"name":"a","values":{}},{"values":{}}])",
        R"([{"name":"a"}])",
        R"([{"name":"a","values":{"x":"1"}}])",
        R"([{"name":"a","values":{"x":1,"x":2}}])",
        R"([{"name":"a","values":{},"ver":-1}])",
        R"([{"name":"a","values":{}}] x)",
        "[{\"name\":\"\xFF\",\"values\":{}}]",
    };
    for (const std::string_view text : bad) EXPECT_FALSE(user_presets_from_text(text)) << text;
    // Unknown keys are skipped rather than refused. Parsing leaves the version at 0 and does not
    // migrate, so a caller can still tell how old the values are.
    const auto old = user_presets_from_text(R"([{"name":"a","values":{"x":1},"other":[1]}])");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->front().ver, 0u);  // no "ver": before versions
}

TEST(UserPresetList, SavingUnderAnExistingNameLeavesOneSortedEntry) {
    std::vector<UserPreset> list;
    for (const char* name : {"beta", "alpha", "Alpha"}) put_user_preset(list, preset(name, {{"x", 1.0f}}));
    // The same name replaces the entry and its values. "Alpha" differs in letter case and
    // therefore stays as an entry of its own.
    put_user_preset(list, preset("alpha", {{"x", 2.0f}}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Alpha");
    EXPECT_EQ(list[1].name, "alpha");
    EXPECT_EQ(list[1].values.at("x"), 2.0f);
    EXPECT_EQ(list[2].name, "beta");
}

TEST_F(UserPresetsFile, MissingFileIsEmptyWithoutProblem) {
    const UserPresetsRead read = read_user_presets();
    EXPECT_TRUE(read.presets.empty());
    // A user who has saved nothing yet must not be shown an error.
    EXPECT_FALSE(read.problem);
    EXPECT_EQ(user_presets_path(),
              folders_.root() / "roaming" / "Quillmoor" / "ZT KELD" / "user_presets.json");
}

TEST_F(UserPresetsFile, OldVersionsAreMigratedInMemoryAndSorted) {
    put_file(R"([{"name":"b","values":{"dlydiv":2},"ver":24},
                 {"name":"a","values":{"dlydiv":2}},
                 {"name":"C","values":{"dlydiv":2},"ver":25}])");
    const UserPresetsRead read = read_user_presets();
    ASSERT_FALSE(read.problem) << *read.problem;
    ASSERT_EQ(read.presets.size(), 3u);
    // The order is a, b, C with case folded; by bytes "C" would come first.
    EXPECT_EQ(read.presets[0].name, "a");
    // Below version 25 a "dlydiv" of 2 becomes 7, both for version 24 and for a record without a
    // version. The record at 25 keeps its 2, as converting it again would change what the user
    // chose.
    EXPECT_EQ(read.presets[0].values.at("dlydiv"), 7.0f);
    EXPECT_EQ(read.presets[1].values.at("dlydiv"), 7.0f);
    EXPECT_EQ(read.presets[2].values.at("dlydiv"), 2.0f);  // already current
    for (const UserPreset& p : read.presets) EXPECT_EQ(p.ver, USER_PRESET_VERSION);
}

TEST_F(UserPresetsFile, UnreadableFileReadsEmptyAndIsKeptAsideBeforeTheFirstWrite) {
    const std::string garbage = "[{\"name\":\"lost\",\"values\":{}}, oops";
    put_file(garbage);
    const UserPresetsRead read = read_user_presets();
    EXPECT_TRUE(read.presets.empty());
    ASSERT_TRUE(read.problem);
    EXPECT_NE(read.problem->find("user_presets.json"), std::string::npos);

    const std::vector<UserPreset> list{preset("new", {{"x", 0.5f}})};
    // The update reads the file again by itself, finds it unreadable and moves it away before
    // writing. The result carries the path of the copy, so that the caller can tell the user.
    const auto written = update_user_presets([&](std::vector<UserPreset>& presets) { presets = list; });
    ASSERT_TRUE(written);
    const std::filesystem::path kept = user_presets_path().string() + ".bad";
    EXPECT_EQ(written->kept_as, kept);
    EXPECT_EQ(test::file_bytes(kept), garbage);
    EXPECT_EQ(read_user_presets().presets, list);

    // A readable file is changed where it stands; the kept copy stays as it was.
    ASSERT_TRUE(update_user_presets([](std::vector<UserPreset>& presets) { presets.clear(); }));
    EXPECT_EQ(test::file_bytes(user_presets_path()), "[]");
    EXPECT_EQ(test::file_bytes(kept), garbage);
}

TEST_F(UserPresetsFile, OversizedFileReadsEmptyAndIsKeptWhole) {
    put_file("[]");
    // Grows the file to one byte over the limit; the added bytes read as zeros.
    std::filesystem::resize_file(user_presets_path(), USER_PRESETS_MAX_BYTES + 1);
    const UserPresetsRead read = read_user_presets();
    EXPECT_TRUE(read.presets.empty());
    EXPECT_TRUE(read.problem);
    // Even a callback that changes nothing leads to a save, and so the oversized file is kept
    // aside.
    ASSERT_TRUE(update_user_presets([](std::vector<UserPreset>&) {}));
    // The copy has the full size: the limit applies to reading and must not cut the data that is
    // kept.
    EXPECT_EQ(std::filesystem::file_size(user_presets_path().string() + ".bad"), USER_PRESETS_MAX_BYTES + 1);
}

TEST_F(UserPresetsFile, FailedWriteNamesTheFile) {
    // The user folder's parent is a file: nothing can be created below it.
    std::filesystem::create_directories(folders_.root() / "roaming");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // update runs.
    std::ofstream(folders_.root() / "roaming" / "Quillmoor") << "x";
    const auto written =
        update_user_presets([](std::vector<UserPreset>& presets) { presets = {preset("a", {})}; });
    // The failure comes back as an error value whose text names the file, not as an exception.
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("user_presets.json"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace keld
