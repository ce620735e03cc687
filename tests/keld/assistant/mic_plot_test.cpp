/*
 * Checks the point spacing of a frequency grid, and when an update rebuilds a cached curve between
 * two microphone choices.
 */
#include "keld/assistant/mic_plot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace keld {
namespace {

TEST(MicPlot, GridHasFortyPointsPerDecade) {
    const auto grid = mic_plot_grid(0, MIC_PLOT_LAST_POINT);
    // Three decades of 40 steps plus the closing point make 121: point i lies at 20 * 10^(i/40),
    // so point 40 is 200.
    ASSERT_EQ(grid.size(), 121u);
    EXPECT_FLOAT_EQ(grid[0], 20.0f);
    EXPECT_NEAR(grid[40], 200.0f, 1e-3f);
    EXPECT_NEAR(grid[80], 2000.0f, 1e-2f);
    EXPECT_NEAR(grid[120], 20000.0f, 0.05f);
}

TEST(MicCurveCache, RebuildsOnlyWhenAKeyMovesByAStep) {
    MicCurveCache cache;
    const MicChoice from{.type = 3}, to{.type = 1};
    EXPECT_TRUE(mic_curve_update(cache, from, to, 100.0f, 0.0f));
    ASSERT_EQ(cache.db.size(), 121u);
    EXPECT_FALSE(mic_curve_update(cache, from, to, 100.04f, 0.0f));
    EXPECT_TRUE(mic_curve_update(cache, from, to, 99.9f, 0.0f));
    EXPECT_FALSE(mic_curve_update(cache, from, to, 99.95f, 0.05f));
    // The last argument is now 0.1 away from the last rebuild, though only 0.05 from the refused
    // call before.
    EXPECT_TRUE(mic_curve_update(cache, from, to, 99.95f, 0.1f));
    EXPECT_TRUE(mic_curve_update(cache, from, MicChoice{.type = 2}, 99.95f, 0.1f));
    // MORPH at 0 changes nothing; the full change of an SM58-style mic to a U87-style one does.
    mic_curve_update(cache, from, to, 0.0f, 0.0f);
    for (const float db : cache.db) EXPECT_NEAR(db, 0.0f, 1e-3f);
    mic_curve_update(cache, from, to, 100.0f, 0.0f);
    // Tests the spread, not the level, so a constant offset alone can't pass.
    EXPECT_GT(*std::ranges::max_element(cache.db) - *std::ranges::min_element(cache.db), 1.0f);
}

}  // namespace
}  // namespace keld
