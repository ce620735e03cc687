/*
 * Checks how a one-word answer is kept in a file of its own, how one answer steps to the next, and
 * how the reasons for an own chain are worded. The fixture points the user folders at a temporary
 * root first, so put_file, the writer and the reader meet at the same chain_on_preset_path().
 * Reading has no error result: a missing file, an unknown word or an over-long text comes back as
 * ask. Writing does report failure, with a message that names the file.
 */
#include "keld/presets/chain_on_preset.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"
#include "support/test_files.h"

#include <array>
#include <fstream>
#include <string>

namespace keld {
namespace {

class ChainOnPresetFile : public ::testing::Test {
  protected:
    // The member folders_ is built before this body runs, so the variable is set before a test
    // asks for the path. FailedWriteNamesTheFile relies on the same "roaming" folder name.
    ChainOnPresetFile() { folders_.set("APPDATA", folders_.root() / "roaming"); }
    static void put_file(std::string_view bytes) { test::put_file(chain_on_preset_path(), bytes); }
    test::TempUserFolders folders_{"keld_chain_on_preset_test"};
};

TEST_F(ChainOnPresetFile, WordsReadTrimmedAndExact) {
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::ask);  // no file
    struct Case {
        std::string_view text;
        ChainOnPreset want;
    };
    // Four bytes over the limit, yet plain "keep" once trimmed. Expecting ask shows that the
    // length is judged before trimming, and that a long file is refused rather than cut short.
    const std::string long_keep = "keep" + std::string(CHAIN_ON_PRESET_MAX_BYTES, ' ');
    const std::array cases{
        Case{" keep\n", ChainOnPreset::keep},
        Case{"standard", ChainOnPreset::standard},
        Case{"\tstandard\r\n", ChainOnPreset::standard},
        Case{"KEEP", ChainOnPreset::ask},
        Case{"keep it", ChainOnPreset::ask},
        Case{"", ChainOnPreset::ask},
        Case{"ask", ChainOnPreset::ask},
        Case{long_keep, ChainOnPreset::ask},
    };
    for (const Case& c : cases) {
        put_file(c.text);
        EXPECT_EQ(read_chain_on_preset(), c.want) << '"' << c.text << '"';
    }
}

TEST_F(ChainOnPresetFile, WriteStoresTheWordAlone) {
    // The order matters: ask is also what an unreadable file gives, but here it follows keep, so
    // reading ask shows that the earlier word was replaced.
    for (const ChainOnPreset answer : {ChainOnPreset::standard, ChainOnPreset::keep, ChainOnPreset::ask}) {
        ASSERT_TRUE(write_chain_on_preset(answer));
        EXPECT_EQ(read_chain_on_preset(), answer);
    }
    // The reader trims, so a round trip would not notice a stray line end; the file size does.
    ASSERT_TRUE(write_chain_on_preset(ChainOnPreset::keep));
    EXPECT_EQ(std::filesystem::file_size(chain_on_preset_path()), 4u);  // "keep", no line end
}

TEST_F(ChainOnPresetFile, FailedWriteNamesTheFile) {
    // The user folder's parent is a file: nothing can be created below it.
    std::filesystem::create_directories(folders_.root() / "roaming");
    // The temporary stream is destroyed at the end of this statement, so the blocking file is on
    // disk and closed before the write is tried.
    std::ofstream(folders_.root() / "roaming" / "Quillmoor") << "x";
    const auto failed = write_chain_on_preset(ChainOnPreset::standard);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("chain_on_preset.txt"), std::string::npos) << failed.error();
    EXPECT_EQ(read_chain_on_preset(), ChainOnPreset::ask);
}

TEST(ChainOnPresetAnswer, ThreeStepsReturnToTheFirstAnswer) {
    // A step that changes the answer and comes home after three must visit all three answers. With
    // ask leading to keep, the cycle is ask, keep, standard, ask.
    for (const ChainOnPreset first : {ChainOnPreset::ask, ChainOnPreset::keep, ChainOnPreset::standard}) {
        EXPECT_NE(next_chain_on_preset(first), first);
        EXPECT_EQ(next_chain_on_preset(next_chain_on_preset(next_chain_on_preset(first))), first);
    }
    EXPECT_EQ(next_chain_on_preset(ChainOnPreset::ask), ChainOnPreset::keep);
    EXPECT_EQ(chain_on_preset_caption(ChainOnPreset::keep), "KEEP MINE");
}

TEST(OwnChainReasons, NamesOrderCopiesAndOptionsWithTheirCounts) {
    CopyOpt parallel;
    parallel.parallel = true;
    CopyOpt trim_small;
    // Too small to count as an option: of the three entries in opts_one only the parallel one is
    // counted. The trim of -0.5 below does count, so a cut matters as much as a boost.
    trim_small.trim_db = 0.009f;
    CopyOpt trim;
    trim.trim_db = -0.5f;
    ChainOrder swapped = DEFAULT_ORDER;
    std::swap(swapped[0], swapped[1]);
    const std::vector<SectionCopy> two{{1, 0}, {2, 0}};
    const std::vector<SectionCopy> one{{1, 0}};
    const std::vector<SectionOpt> opts_one{{1, parallel}, {2, trim_small}, {3, CopyOpt{}}};
    const std::vector<SectionOpt> opts_two{{1, trim}, {4, parallel}};

    EXPECT_EQ(own_chain_reasons(DEFAULT_ORDER, {}, std::vector<SectionOpt>{{1, trim_small}}), "");
    EXPECT_EQ(own_chain_reasons(DEFAULT_ORDER, two, opts_one), "2 section copies, options on 1 section");
    EXPECT_EQ(own_chain_reasons(swapped, one, opts_two),
              "your own section order, 1 section copy, options on 2 sections");
}

}  // namespace
}  // namespace keld
