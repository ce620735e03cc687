#include "keld/plugin/copy_tables.h"

#include <gtest/gtest.h>

#include <limits>

#include "snapshot_fixture.h"

namespace keld {
namespace {

using CopyTablesTest = test_snapshot::SnapshotFixture;

TEST_F(CopyTablesTest, OptionsLaterEntryWinsOutOfRangeIgnoredStoredValuesChecked) {
    const CopyOpt a{.parallel = true, .level = 0.25f};
    const CopyOpt b{.level = 0.75f, .chan = 1, .follow = 3, .auto_match = true};
    const CopyOpt corrupt{.level = std::numeric_limits<float>::infinity(),
                          .chan = 5,
                          .follow = 200,
                          .thresh = std::numeric_limits<float>::quiet_NaN(),
                          .trim_db = 2.0f};
    *fields().section_copies_opts.write() = {{3, 1, a}, {7, 0, b}, {0, 4, b}, {3, 1, b}, {6, 3, corrupt}};
    const CopyOptions t = copy_options_table(snapshot_fields_of(params()));
    EXPECT_EQ(t[1][3], b);
    EXPECT_EQ(t[3][6], (CopyOpt{.trim_db = 2.0f}));
    std::size_t defaults = 0;
    for (const auto& row : t) {
        for (const CopyOpt& o : row) defaults += o == CopyOpt{};
    }
    EXPECT_EQ(defaults, 26u) << "entries with section 7 or copy 4 are ignored";

    const auto busy = fields().section_copies_opts.write();
    EXPECT_EQ(copy_options_table(snapshot_fields_of(params()))[1][3], CopyOpt{}) << "busy: defaults";
}

TEST_F(CopyTablesTest, PositionsCountOnlyForListedCopies) {
    *fields().section_copies.write() = {{0, 0}, {6, 3}, {2, 1}, {7, 0}, {1, 4}};
    *fields().section_copies_at.write() = {{0, 0, 5}, {0, 0, 9}, {4, 2, 7}, {2, 1, 11}};
    const SnapshotFields f = snapshot_fields_of(params());
    CopyPositions t = copy_positions_table(f);
    EXPECT_EQ(t[0][0], 5) << "the first stored position counts";
    EXPECT_EQ(t[1][2], 11);
    EXPECT_EQ(t[3][6], COPY_POSITION_UNSET) << "listed, no position";
    EXPECT_EQ(t[2][4], COPY_POSITION_NONE) << "a position for a copy that is not listed";
    EXPECT_EQ(t[0][1], COPY_POSITION_NONE);

    {
        const auto busy_at = fields().section_copies_at.write();
        t = copy_positions_table(f);
        EXPECT_EQ(t[0][0], COPY_POSITION_UNSET) << "busy positions count as absent";
    }
    const auto busy = fields().section_copies.write();
    t = copy_positions_table(f);
    for (const auto& row : t) {
        for (std::uint8_t p : row) EXPECT_EQ(p, COPY_POSITION_NONE);
    }
}

TEST_F(CopyTablesTest, SectionFlagsFromTheCopyList) {
    *fields().section_copies.write() = {{6, 0}, {5, 0}, {0, 3}, {7, 1}, {2, 4}};
    const SnapshotFields f = snapshot_fields_of(params());
    CopyFlags flags = copy_section_flags(f);
    EXPECT_TRUE(flags[0][6]);
    EXPECT_TRUE(flags[0][5]);
    EXPECT_TRUE(flags[3][0]);
    std::size_t set = 0;
    for (const auto& row : flags) {
        for (bool b : row) set += b;
    }
    EXPECT_EQ(set, 3u);

    fields().section_copies.lock().mark_broken();
    flags = copy_section_flags(f);
    EXPECT_FALSE(flags[0][6]) << "broken: no flags";
}

}  // namespace
}  // namespace keld
