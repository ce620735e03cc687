#include "keld/stages/space/voice_placement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace keld {
namespace {

TEST(VoicePlacement, ClampKeepsInsidePointsAndPullsOthersInsideTheWall) {
    struct Case {
        std::uint64_t shape;
        float x, y, want_x, want_y;
    };
    constexpr std::array cases{
        Case{STAGE_SQUARE, 2, 2, 0.97f, 0.97f},         Case{STAGE_SQUARE, 0.3f, -0.4f, 0.3f, -0.4f},
        Case{STAGE_RECTANGLE, 0, 0.9f, 0, 0.6014f},     Case{STAGE_OFF, 3, -3, 1, -1},
        Case{STAGE_OPEN_SPACE, 0.5f, 0.5f, 0.5f, 0.5f}, Case{STAGE_TRIANGLE, 0, -1, 0, -0.6984f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " (" << c.x << ", " << c.y << ")");
        const StagePoint p = clamp_to_stage(c.shape, c.x, c.y);
        EXPECT_NEAR(p.x, c.want_x, 1e-5f);
        EXPECT_NEAR(p.y, c.want_y, 1e-5f);
    }
}

TEST(VoicePlacement, OutlinesAndEdgeMiddles) {
    EXPECT_EQ(stage_outline_points(STAGE_CIRCLE).size(), 32u);
    EXPECT_NEAR(stage_outline_points(STAGE_CIRCLE)[8].x, 1.0f, 1e-6f);  // a quarter turn: (1, 0)
    EXPECT_TRUE(stage_outline_points(STAGE_OPEN_SPACE).empty());
    EXPECT_TRUE(stage_outline_points(7).empty());
    const auto mids = stage_edge_midpoints(stage_outline_points(STAGE_TRIANGLE), STAGE_TRIANGLE);
    ASSERT_EQ(mids.count, 3u);
    EXPECT_NEAR(mids.points[1].x, 0.0f, 1e-6f);  // across the bottom
    EXPECT_NEAR(mids.points[1].y, -0.72f, 1e-6f);
    EXPECT_NEAR(mids.points[2].x, -0.49f, 1e-6f);  // the closing edge last
    EXPECT_NEAR(mids.points[2].y, 0.14f, 1e-6f);
    EXPECT_EQ(stage_edge_midpoints(stage_outline_points(STAGE_STAR), STAGE_STAR).count, 0u);
    EXPECT_TRUE(point_in_stage(STAGE_STAR, 0, 0));
    EXPECT_FALSE(point_in_stage(STAGE_STAR, 0.9f, 0.9f));
}

TEST(VoicePlacement, DefaultPositionsFollowTheShape) {
    struct Case {
        const char* what;
        std::uint64_t shape, index, count;
        float pan;
        std::int32_t height;
        StagePosition want;
    };
    const float angle = 0.31415927f;  // 2 pi x 0.125 - 0.4712
    const std::array cases{
        Case{"circle, voice 0 of 4",
             STAGE_CIRCLE,
             0,
             4,
             0,
             0,
             {0.72f * std::sin(angle), 0.72f * std::cos(angle), 0}},
        Case{"circle, count 0 counts as 1",
             STAGE_CIRCLE,
             0,
             0,
             0,
             1,
             {0.72f * std::sin(2.6703537f), 0.72f * std::cos(2.6703537f), 0.3f}},
        Case{"square, a corner", STAGE_SQUARE, 0, 9, 0, 0, {-0.75f, 0.75f, 0}},
        Case{"square, an edge middle", STAGE_SQUARE, 4, 9, 0, 0, {0, 0.75f, 0}},
        Case{"square, ninth voice on the inner ring", STAGE_SQUARE, 8, 9, 0, -1, {-0.4125f, 0.4125f, -0.2f}},
        Case{"star, second tip", STAGE_STAR, 1, 5, 0, 0, {0.9511f * 0.8f, 0.309f * 0.8f, 0}},
        Case{"rectangle, a line", STAGE_RECTANGLE, 3, 4, -1, 0, {-0.9f, 0.38f, 0}},
        Case{"open space, arc centre", STAGE_OPEN_SPACE, 0, 1, 0, 0, {0, 0.75f, 0}},
        Case{"off, arc side", STAGE_OFF, 0, 1, -0.6f, 0, {-0.6f, 0.51f, 0}},
        Case{"unknown shape, pan beyond the side", 9, 0, 1, 3, 2, {1, 0.35f, 0.3f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StagePosition p = stage_voice_position(c.shape, c.index, c.count, c.pan, c.height);
        EXPECT_NEAR(p.x, c.want.x, 1e-5f);
        EXPECT_NEAR(p.y, c.want.y, 1e-5f);
        EXPECT_FLOAT_EQ(p.z, c.want.z);
    }
}

}  // namespace
}  // namespace keld
