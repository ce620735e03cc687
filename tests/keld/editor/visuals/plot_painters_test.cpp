/*
 * Checks two helpers for plots: the dB values that get a grid line above a given floor, and the
 * splitting of a point list into drawable runs wherever a coordinate is not finite.
 */
#include "keld/editor/visuals/plot_painters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace keld {
namespace {

TEST(DbGrid, StepsBy6DbDownTo40AndBy20Below) {
    struct Case {
        float floor;
        std::vector<int> want;
    };
    // The floor gets a line only when a step lands on it: -24 does, while at -40 the next step
    // after -36 would be -42. A floor of 0 or NaN leaves no range to divide.
    const std::array cases{
        Case{-24.0f, {0, -6, -12, -18, -24}},
        Case{-40.0f, {0, -6, -12, -18, -24, -30, -36}},
        Case{-60.0f, {0, -20, -40, -60}},
        Case{0.0f, {}},
        Case{std::numeric_limits<float>::quiet_NaN(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("floor {}", c.floor));
        EXPECT_EQ(db_grid_values(c.floor), c.want);
    }
}

TEST(GappedLine, RunsBreakAtNonFinitePointsAndShortRunsAreDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<ImVec2> points;
        std::vector<PointRun> want;
    };
    // A run is a start index and a point count, so {3, 3} covers points 3, 4 and 5.
    const std::array cases{
        Case{"a lone point between gaps", {{nan, 0}, {1, 1}, {2, nan}}, {}},
        Case{"two runs", {{0, 0}, {1, 1}, {2, inf}, {3, 3}, {4, 4}, {5, 5}}, {{0, 2}, {3, 3}}},
        Case{"one point", {{0, 0}}, {}},
        Case{"open at the end", {{nan, 0}, {1, 1}, {2, 2}}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gapped_runs(c.points), c.want);
    }
}

}  // namespace
}  // namespace keld
