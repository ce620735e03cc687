#include "keld/plugin/morph_motion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace keld {
namespace {

constexpr float EPS = 1e-5f;

TEST(MorphMotion, ShapesAroundTheBasePoint) {
    struct Case {
        const char* name;
        std::uint64_t shape;
        double phase;
        float bx, by, size, want_x, want_y;
    };
    const std::array cases{
        Case{"circle start", MORPH_MOTION_CIRCLE, 0.0, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f},
        Case{"circle quarter", MORPH_MOTION_CIRCLE, 0.25, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f},
        Case{"circle counts only the fraction", MORPH_MOTION_CIRCLE, 7.25, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f},
        Case{"circle negative phase", MORPH_MOTION_CIRCLE, -0.75, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f},
        Case{"figure-8 quarter", MORPH_MOTION_FIGURE_8, 0.25, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f},
        Case{"figure-8 eighth: x at sin 45 deg, y at the loop top", MORPH_MOTION_FIGURE_8, 0.125, 0.5f, 0.5f,
             1.0f, 0.85355339f, 0.5f + 0.5f * 0.6f},
        Case{"ping-pong L-R clamps at the edge", MORPH_MOTION_PING_PONG_LR, 0.0, 0.1f, 0.5f, 1.0f, 0.0f,
             0.5f},
        Case{"ping-pong L-R at half cycle", MORPH_MOTION_PING_PONG_LR, 0.5, 0.5f, 0.5f, 0.5f, 0.75f, 0.5f},
        Case{"ping-pong up-down", MORPH_MOTION_PING_PONG_UD, 0.5, 0.5f, 0.2f, 1.0f, 0.5f, 0.7f},
        Case{"size above 100 % counts as 100 %", MORPH_MOTION_CIRCLE, 0.0, 0.2f, 0.5f, 3.0f, 0.7f, 0.5f},
        Case{"off", MORPH_MOTION_OFF, 0.3, 0.3f, 0.4f, 1.0f, 0.3f, 0.4f},
        Case{"unknown shape", 99, 0.3, 0.3f, 0.4f, 1.0f, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MotionPosition p = morph_motion_position(c.shape, c.phase, c.bx, c.by, c.size, {});
        EXPECT_NEAR(p.x, c.want_x, EPS);
        EXPECT_NEAR(p.y, c.want_y, EPS);
    }
}

TEST(MorphMotion, YourPathFollowsTheRecordedPoints) {
    const std::vector<MorphPathPoint> one{{0.9f, 0.9f}};
    MotionPosition p = morph_motion_position(MORPH_MOTION_YOUR_PATH, 0.4, 0.2f, 0.3f, 1.0f, one);
    EXPECT_EQ(p.x, 0.2f) << "one point: no motion";
    EXPECT_EQ(p.y, 0.3f);

    const std::vector<MorphPathPoint> two{{0.0f, 0.0f}, {1.0f, 1.0f}};
    p = morph_motion_position(MORPH_MOTION_YOUR_PATH, 0.75, 0.2f, 0.3f, 0.0f, two);
    EXPECT_NEAR(p.x, 0.5f, EPS) << "halfway from point 1 back to point 0; base and size play no part";
    EXPECT_NEAR(p.y, 0.5f, EPS);
    p = morph_motion_position(MORPH_MOTION_YOUR_PATH, 0.25, 0.2f, 0.3f, 0.0f, two);
    EXPECT_NEAR(p.x, 0.5f, EPS);
}

TEST(MorphMotion, RandomDriftIsRepeatableAndGlidesBetweenCyclePoints) {
    const auto at = [](double phase) {
        return morph_motion_position(MORPH_MOTION_RANDOM_DRIFT, phase, 0.5f, 0.5f, 1.0f, {});
    };
    const MotionPosition a = at(3.4), b = at(3.4);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    // The end of one cycle meets the start of the next: no jump at whole phases.
    const MotionPosition end = at(std::nextafter(4.0, 0.0)), start = at(4.0);
    EXPECT_NEAR(end.x, start.x, 1e-4f);
    EXPECT_NEAR(end.y, start.y, 1e-4f);
    // Each cycle has a point of its own, inside the square of half-width 0.5 around the base.
    const MotionPosition other = at(5.0);
    EXPECT_TRUE(other.x != start.x || other.y != start.y);
    for (double ph : {-3.0, 0.0, 1e30, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
        const MotionPosition p = at(ph);
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f) << ph;
    }
}

}  // namespace
}  // namespace keld
