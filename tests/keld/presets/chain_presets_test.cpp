/*
 * Checks the list of chain presets first as JSON text and then as a file in the user's folder. The
 * text tests need no disk, while the fixture tests run load, save, merge and delete inside
 * temporary user folders. Loading gives an empty list for a missing or unreadable file, whereas a
 * merge returns either what it wrote or an error message. Each load goes back to the file, so the
 * tests can change it between two calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "keld/presets/chain_preset_file.h"
#include "keld/presets/user_presets.h"
#include "support/temp_user_folders.h"
#include "support/test_files.h"

namespace keld {
namespace {

ChainPreset named(std::string name) {
    ChainPreset c;
    c.name = std::move(name);
    return c;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
std::vector<std::string> names(const std::vector<ChainPreset>& list) {
    std::vector<std::string> out;
    for (const ChainPreset& c : list) out.push_back(c.name);
    return out;
}

TEST(ChainPresetText, EveryKeyIsWrittenInOrderAndReadsBack) {
    ChainPreset c;
    c.name = "Mine";
    c.desc = "d";
    c.order = {0, 2, 1};
    c.tabs = {{0, 0}, {6, 0}};
    c.at = {{0, 0, 2}, {6, 0, 8}};
    c.opts = {{0, 0, CopyOpt{.parallel = true, .level = 0.25f}}};
    c.names = {{6, 0, "Plate", 1}};
    // JSON has no infinity. The value is written as null and comes back as NaN, which the checks
    // below follow step by step.
    c.vals = {{6, 0, "rsize", 18.0f}, {0, 0, "g_6", std::numeric_limits<float>::infinity()}};
    const std::string text = chain_presets_text(std::vector{c});
    std::size_t last = 0;
    // These are the keys in the order they must be written. The order_only flag was left at its
    // default above, so finding it shows that default values are written too.
    for (const std::string_view key :
         {"name", "desc", "order", "tabs", "at", "opts", "names", "order_only", "vals"}) {
        const std::size_t at = text.find(fmt::format("\"{}\":", key));
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key << " out of order";
        last = at;
    }
    // The value sits four levels deep (list, record, vals, row), and two spaces for each level
    // make the eight before null.
    EXPECT_NE(text.find("\"g_6\",\n        null"), std::string::npos) << text;  // pretty, two spaces
    const auto back = chain_presets_from_text(text);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_TRUE(std::isnan((*back)[0].vals[1].value));
    // The expected record gets the NaN that replaced its infinity. The comparison after it can
    // hold only if record equality counts two NaNs as equal, which plain float comparison does
    // not.
    c.vals[1].value = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ((*back)[0], c);
}

TEST(ChainPresetText, RecordForms) {
    struct Case {
        std::string_view what;
        std::string_view text;
        std::optional<std::string> name;  // none: the whole text is unreadable
        std::size_t tabs = 0;
        bool order_only = false;
    };
    // The array form goes by position, in the key order of the test above: eight values stop at
    // order_only and leave vals empty, and a tenth value is one too many. In "bad value" the first
    // record is sound, but 256 in the second, one more than eight bits hold, makes the whole text
    // unreadable.
    const std::array cases{
        Case{"keys missing", R"([{"name":"A"}])", "A"},
        Case{"nothing at all", R"([{}])", ""},
        Case{"unknown key", R"([{"name":"A","colour":3,"tabs":[[0,1]]}])", "A", 1},
        Case{"array form", R"([["A","d",[0],[[2,0]],[],[],[],true]])", "A", 1, true},
        Case{"key twice", R"([{"name":"A","name":"B"}])", std::nullopt},
        Case{"bad value", R"([{"name":"A"},{"tabs":[[0,256]]}])", std::nullopt},
        Case{"too many array values", R"([["A","",[],[],[],[],[],false,[],1]])", std::nullopt},
        Case{"not a list", R"({"name":"A"})", std::nullopt},
        Case{"not UTF-8", "[{\"name\":\"\xff\"}]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = chain_presets_from_text(c.text);
        ASSERT_EQ(read.has_value(), c.name.has_value());
        // The line above has already matched this outcome with the case, so past this point both
        // the list and c.name hold a value.
        if (!read) continue;
        EXPECT_EQ((*read)[0].name, *c.name);
        EXPECT_EQ((*read)[0].tabs.size(), c.tabs);
        EXPECT_EQ((*read)[0].order_only, c.order_only);
    }
}

class ChainPresetFile : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no test sees a preset file left by
    // another.
    test::TempUserFolders folders_{"keld_chain_presets_test"};
};

TEST_F(ChainPresetFile, LiesBesideTheUserPresetsAndStartsEmpty) {
    EXPECT_EQ(chain_presets_path(), user_presets_path().parent_path() / "chain_presets.json");
    EXPECT_TRUE(load_chain_presets().empty());
}

TEST_F(ChainPresetFile, EveryReadSeesTheFileAsItIsNow) {
    // Written by someone else between two reads, at the same size: the second read has the change.
    test::put_file(chain_presets_path(), R"([{"name":"A"}])");
    EXPECT_EQ(names(load_chain_presets()), std::vector<std::string>{"A"});
    test::put_file(chain_presets_path(), R"([{"name":"B"}])");
    EXPECT_EQ(names(load_chain_presets()), std::vector<std::string>{"B"});
    // The trailing comma is not valid JSON. The result must be empty, not the list from the read
    // before.
    test::put_file(chain_presets_path(), R"([{"name":"B"},])");
    EXPECT_TRUE(load_chain_presets().empty());
    std::filesystem::remove(chain_presets_path());
    EXPECT_TRUE(load_chain_presets().empty());
}

TEST_F(ChainPresetFile, MergeReplacesExactNamesAndSortsCaseBlind) {
    ChainPreset old_mine = named("mine");
    old_mine.desc = "old";
    // Three saved and three merged names give five, because only "mine" matches byte for byte. A
    // plain byte sort would have put "Mine" and "Zed" ahead of "a".
    ASSERT_TRUE(save_chain_presets(std::vector{named("b"), old_mine, named("Zed")}));
    ChainPreset new_mine = named("mine");
    new_mine.desc = "new";
    const auto written = merge_chain_presets(std::vector{named("Mine"), new_mine, named("a")});
    ASSERT_TRUE(written) << written.error();
    const std::vector<ChainPreset> list = load_chain_presets();
    // Names equal but for case are both kept, the exact bytes breaking the tie ("M" before "m").
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "Mine", "mine", "Zed"}));
    // Row 3 is the lower-case "mine", the one record that existed before, and it now carries the
    // merged description.
    EXPECT_EQ(list[3].desc, "new");
    // The merge hands back the list as it stands in the file, so a caller can show it without
    // another load.
    EXPECT_EQ(written->list, list);
}

TEST_F(ChainPresetFile, DeleteTakesTheRowShownOrElseTheName) {
    ASSERT_TRUE(save_chain_presets(std::vector{named("a"), named("b"), named("c")}));
    ASSERT_TRUE(delete_chain_preset(1, "b"));
    EXPECT_EQ(names(load_chain_presets()), (std::vector<std::string>{"a", "c"}));
    // Another instance changed the file since the row was drawn: the name decides.
    ASSERT_TRUE(delete_chain_preset(0, "c"));
    // Row 0 held "a" when "c" was asked for, so going by the row alone would have deleted the
    // wrong preset.
    EXPECT_EQ(names(load_chain_presets()), (std::vector<std::string>{"a"}));
}

TEST_F(ChainPresetFile, AnUnreadableFileListsNothingAndIsKeptAsideBeforeTheNextWrite) {
    const std::string broken = R"([{"name":"A","name":"B"}])";
    test::put_file(chain_presets_path(), broken);
    EXPECT_TRUE(load_chain_presets().empty());
    // The merge starts from an empty list here, so without the copy set aside the user's old bytes
    // would be lost to this write.
    const auto written = merge_chain_presets(std::vector{named("New")});
    ASSERT_TRUE(written) << written.error();
    ASSERT_TRUE(written->kept_as);
    EXPECT_EQ(written->kept_as->filename(), "chain_presets.json.bad");
    EXPECT_EQ(test::file_bytes(*written->kept_as), broken);
    EXPECT_EQ(names(load_chain_presets()), std::vector<std::string>{"New"});
}

TEST_F(ChainPresetFile, AFailedWriteSaysWhyAndChangesNothing) {
    ASSERT_TRUE(save_chain_presets(std::vector{named("Kept")}));
    // The path and the bytes are taken before HOME changes, so the last check still looks at the
    // list that was saved.
    const std::filesystem::path file = chain_presets_path();
    const std::string before = test::file_bytes(file);
    // The folder's place taken by a file: nothing can be written inside it.
    folders_.set("HOME", folders_.root() / "blocked");
    test::put_file(folders_.root() / "blocked" / ".config", "not a folder");
    const auto written = merge_chain_presets(std::vector{named("New")});
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("chain_presets.json"), std::string::npos) << written.error();
    EXPECT_EQ(test::file_bytes(file), before);
}

}  // namespace
}  // namespace keld
