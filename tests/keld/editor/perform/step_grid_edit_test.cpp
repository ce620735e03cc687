/*
 * Checks the edits behind a 32-step grid: first the pure functions for levels, pitch and row
 * resets, then reads and writes of the stored grid. An edit reads the grid as 32 steps, changes a
 * copy and commits it together with the starting grid, so that an unchanged copy writes nothing
 * and adds no undo step. The later tests cover a short stored list, a broken lock and the limits
 * of the step count.
 */
#include "keld/editor/perform/step_grid_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor_fixture.h"

namespace keld {
namespace {

TEST(StepGridLevels, NumbersSnapsAndSteps) {
    struct Case {
        float vel;
        int number;
        float stepped;
    };
    // Levels are 0.2 to 1.0 in steps of 0.2, numbered 1 to 5. A step snaps first: 0.75 counts as
    // 0.8 and goes to 1.0, and from the top it wraps to 0.2.
    for (const Case& c :
         {Case{0.2f, 1, 0.4f}, Case{0.3f, 1, 0.4f}, Case{0.75f, 4, 1.0f}, Case{0.8f, 4, 1.0f},
          Case{0.85f, 4, 1.0f}, Case{0.95f, 5, 0.2f}, Case{1.0f, 5, 0.2f}, Case{0.0f, 5, 1.0f}}) {
        SCOPED_TRACE(c.vel);
        EXPECT_EQ(arp_level_number(c.vel), c.number);
        EXPECT_FLOAT_EQ(arp_level_stepped(c.vel), c.stepped);
    }
    struct Snap {
        float share, level;
    };
    // The border between 0.2 and 0.4 lies at 0.3. Shares outside 0 to 1 take the nearest end, and
    // NaN takes the lowest level.
    for (const Snap& s : {Snap{0.0f, 0.2f}, Snap{-3.0f, 0.2f}, Snap{0.29f, 0.2f}, Snap{0.31f, 0.4f},
                          Snap{0.75f, 0.8f}, Snap{2.0f, 1.0f}, Snap{NAN, 0.2f}}) {
        SCOPED_TRACE(s.share);
        EXPECT_FLOAT_EQ(arp_level_snapped(s.share), s.level);
    }
}

TEST(StepGridPitch, ButtonsDragAndPaintKeepTheirRanges) {
    ArpStep step{.oct = -1};
    for (int i = 0; i < 3; ++i) set_arp_step_pitch(step, arp_pitch_up(arp_step_pitch(step)));
    // One octave down is -12; three presses give -9, written wholly into `semi` with `oct` set to
    // 0.
    EXPECT_EQ(step.oct, 0);
    EXPECT_EQ(step.semi, -9);

    EXPECT_EQ(arp_pitch_up(12), 12);
    EXPECT_EQ(arp_pitch_down(-12), -12);
    EXPECT_EQ(arp_pitch_down(30), 24);  // a stored value above the span comes down one at a time
    // -30 + 1 = -29 is held to -24: a press ends inside -24 to 24, while a press up from 12 stays
    // at 12.
    EXPECT_EQ(arp_pitch_up(-30), -24);

    // Eight units of travel make a semitone: 20 gives 2 with 4 left over, handed back so that the
    // next move can continue from it.
    const PitchDrag up = arp_pitch_drag(0, 20.0f);
    EXPECT_EQ(up.pitch, 2);
    EXPECT_FLOAT_EQ(up.remainder, 4.0f);
    const PitchDrag small = arp_pitch_drag(5, -7.5f);
    EXPECT_EQ(small.pitch, 5);
    EXPECT_FLOAT_EQ(small.remainder, -7.5f);
    EXPECT_EQ(arp_pitch_drag(11, 80.0f).pitch, 12);

    ArpStep painted{.oct = 2, .semi = 1};
    paint_cell(painted, GridRow::Pitch, 30.7f);
    EXPECT_EQ(painted.oct, 0);
    EXPECT_EQ(painted.semi, 24);
    // The fraction is cut toward zero: -3.9 gives -3, not -4.
    paint_cell(painted, GridRow::Pitch, -3.9f);
    EXPECT_EQ(painted.semi, -3);
}

TEST(StepGridRows, LabelsResetTheirFieldInAll32Steps) {
    ArpGrid32 grid;
    grid.fill(ArpStep{.on = false, .vel = 0.3f, .oct = 1, .semi = 2, .tie = true, .glide = true});
    const ArpStep untouched = grid[0];
    struct Case {
        GridRow row;
        ArpStep want;
    };
    // Fields left out take ArpStep's defaults, so the Pitch row resets two fields, `oct` and
    // `semi`; Hold stands for `tie` and Slide for `glide`.
    for (const Case& c :
         {Case{GridRow::On, {.on = true, .vel = 0.3f, .oct = 1, .semi = 2, .tie = true, .glide = true}},
          Case{GridRow::Level, {.on = false, .vel = 0.8f, .oct = 1, .semi = 2, .tie = true, .glide = true}},
          Case{GridRow::Pitch, {.on = false, .vel = 0.3f, .tie = true, .glide = true}},
          Case{GridRow::Hold, {.on = false, .vel = 0.3f, .oct = 1, .semi = 2, .glide = true}},
          Case{GridRow::Slide, {.on = false, .vel = 0.3f, .oct = 1, .semi = 2, .tie = true}}}) {
        SCOPED_TRACE(GRID_ROW_NAMES[static_cast<std::size_t>(c.row)]);
        ArpGrid32 g = grid;
        reset_grid_row(g, c.row);
        for (const ArpStep& s : g) EXPECT_EQ(s, c.want);
        EXPECT_EQ(grid[31], untouched);
    }
}

class StepGridWrites : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    std::vector<ArpStep> stored() const { return *state_->params->fields.arp_grid.read(); }
};

TEST_F(StepGridWrites, AnEditWritesAShortGridBackAs32Steps) {
    *state_->params->fields.arp_grid.write() = std::vector<ArpStep>(20, ArpStep{.on = false});
    const ArpGrid32 start = read_arp_grid(*state_);
    EXPECT_EQ(start[19], ArpStep{.on = false});
    EXPECT_EQ(start[20], ARP_FILLER_STEP);

    const std::size_t steps = state_->history.steps.size();
    // No change: the 20-step list is not even padded, and no undo step appears.
    EXPECT_FALSE(commit_arp_grid(*state_, start, start));
    EXPECT_EQ(stored().size(), 20u);
    EXPECT_EQ(state_->history.steps.size(), steps);

    ArpGrid32 working = start;
    toggle_cell(working[3], GridRow::On);
    EXPECT_TRUE(commit_arp_grid(*state_, start, working));
    const auto written = stored();
    ASSERT_EQ(written.size(), 32u);
    EXPECT_TRUE(written[3].on);
    EXPECT_EQ(written[25], ARP_FILLER_STEP);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);

    ArpGrid32 nan_level = working;
    nan_level[0].vel = NAN;
    // NaN differs from itself, so even the same grid counts as changed.
    EXPECT_TRUE(arp_grid_changed(nan_level, nan_level));
}

TEST_F(StepGridWrites, BrokenLockGivesTheDefaultGridAndWritesNothing) {
    state_->params->fields.arp_grid.lock().mark_broken();
    const ArpGrid32 start = read_arp_grid(*state_);
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_FLOAT_EQ(start[i].vel, i % 4 == 0 ? 1.0f : 0.75f);
    ArpGrid32 working = start;
    working[0].on = false;
    commit_arp_grid(*state_, start, working);
    // Read directly, because stored() dereferences the result, and a broken lock gives none.
    EXPECT_FALSE(state_->params->fields.arp_grid.read());
}

TEST_F(StepGridWrites, OffBeatPatternAndStepCountLimits) {
    load_step_pattern(*setter_, *state_, ARP_STEP_PATTERNS[2]);
    EXPECT_EQ(arp_step_count(*state_), 16);
    const auto grid = stored();
    ASSERT_EQ(grid.size(), 32u);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // The pattern sets a count of 16 but fills all 32 steps, so raising the count later
        // continues it.
        EXPECT_EQ(grid[i].on, i % 2 == 1) << i;
        if (grid[i].on) {
            EXPECT_FLOAT_EQ(grid[i].vel, 1.0f) << i;
        }
    }
    set_arp_step_count(*setter_, *state_, 0);
    EXPECT_EQ(arp_step_count(*state_), 1);
    set_arp_step_count(*setter_, *state_, 33);
    EXPECT_EQ(arp_step_count(*state_), 32);
    EXPECT_EQ(stored(), grid);
}

}  // namespace
}  // namespace keld
