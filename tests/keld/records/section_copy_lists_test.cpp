/*
 * Covers the clean-up of stored section copy lists: cells out of range are dropped and each
 * remaining cell is kept once. Which repeat survives depends on the list: the first for copies and
 * positions, the last for options. The final test sends an oversized text through the parameter
 * field to show that loading applies the same clean-up.
 */
#include "keld/records/section_copy_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "keld/params/keld_params.h"

namespace keld {
namespace {

TEST(SectionCopyLists, ReadingKeepsWhatTheTablesUseAndNoMore) {
    // Out of range (section 7, copy 4), repeats, and then every cell twice over.
    std::vector<SectionCopy> copies{{7, 0}, {0, 4}, {2, 1}, {2, 1}, {0, 0}};
    for (int round = 0; round < 2; ++round)
        for (std::uint8_t c = 0; c < 4; ++c)
            for (std::uint8_t s = 0; s < 7; ++s) copies.emplace_back(s, c);
    // Of 61 entries, the two out of range go and each cell keeps its first appearance, so {2, 1}
    // and {0, 0} lead the result.
    const auto kept = section_copies_read(copies);
    ASSERT_EQ(kept.size(), COPY_CELLS);
    EXPECT_EQ(kept[0], (SectionCopy{2, 1}));
    EXPECT_EQ(kept[1], (SectionCopy{0, 0}));

    const std::vector<SectionCopyAt> at{{1, 1, 5}, {9, 0, 1}, {1, 1, 8}, {0, 3, 2}};
    EXPECT_EQ(section_copies_at_read(at), (std::vector<SectionCopyAt>{{1, 1, 5}, {0, 3, 2}}))
        << "the first position of a cell is the one the tables use";

    const CopyOpt a{.level = 0.1f}, b{.level = 0.2f}, c{.level = 0.3f};
    const std::vector<SectionCopyOpt> opts{{1, 0, a}, {2, 0, b}, {1, 0, c}, {6, 9, a}};
    EXPECT_EQ(section_copies_opts_read(opts), (std::vector<SectionCopyOpt>{{2, 0, b}, {1, 0, c}}))
        << "a later entry for a cell wins, in its place";
}

TEST(SectionCopyLists, AnOversizedStoredListLoadsCapped) {
    const auto params = keld_params_new(KeldParamsInit{}, false);
    std::string text = "[";
    // All 20000 entries name the same cell, so one is left.
    for (int i = 0; i < 20000; ++i) text += i ? ",[3,2]" : "[3,2]";
    text += "]";
    ASSERT_TRUE(params->fields.section_copies.load(text));
    const auto list = params->fields.section_copies.read();
    EXPECT_EQ(*list, (std::vector<SectionCopy>{{3, 2}}));
}

}  // namespace
}  // namespace keld
