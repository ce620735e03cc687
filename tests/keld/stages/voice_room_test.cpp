// Voice motion and the stage room: patterns move voices as their phase says, the room gives
// reflections only on shaped stages, and the placement unit follows its record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "keld/stages/space/voice_room.h"

namespace keld {
namespace {

TEST(VoiceMotion, PatternsFollowPhaseAndSize) {
    // No motion without a pattern or a size.
    const StagePosition still = voice_motion(MOTION_ORBIT, 3.7, 1, 0.0f, 0, 2, 0.2f, 0.5f, 0.1f);
    EXPECT_EQ(still.x, 0.2f);
    EXPECT_EQ(still.y, 0.5f);
    EXPECT_EQ(still.z, 0.1f);
    // Voice 1 of 2 runs half a cycle (2 beats at rate index 1) behind voice 0.
    for (const std::uint64_t pattern : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(pattern);
        const StagePosition a = voice_motion(pattern, 2.0, 1, 0.7f, 0, 2, 0.3f, 0.4f, 0.0f);
        const StagePosition b = voice_motion(pattern, 0.0, 1, 0.7f, 1, 2, 0.3f, 0.4f, 0.0f);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    // Orbit keeps the radius (at least 0.65 r + 0.3) and turns a quarter per quarter cycle.
    const StagePosition q = voice_motion(MOTION_ORBIT, 1.0, 1, 1.0f, 0, 1, 0.0f, 0.5f, 0.0f);
    EXPECT_NEAR(q.x, 0.95f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    const StagePosition sweep = voice_motion(MOTION_SWEEP, 0.5, 0, 0.5f, 0, 1, 0.0f, 0.3f, 0.0f);
    EXPECT_NEAR(sweep.x, 0.5f * std::sin(2.0f * 3.1415927f * 0.25f), 1e-5f);
}

TEST(VoiceRoom, ReflectionsOnlyOnShapedStages) {
    for (std::uint64_t shape = 0; shape <= 7; ++shape) {
        SCOPED_TRACE(shape);
        const PlacementRecord r = placement_compute(shape, 10.0f, 0.3f, 0.4f, 0.2f);
        EXPECT_GT(r.direct_gain, 0.0f);
        EXPECT_LE(r.direct_gain, 1.0f);
        EXPECT_GE(r.air_hz, 4000.0f);
        if (shape < STAGE_CIRCLE || shape > STAGE_STAR) {
            EXPECT_EQ(r.count, 0u);
            continue;
        }
        EXPECT_GE(r.count, 2u);
        EXPECT_LE(r.count, MAX_REFLECTIONS);
        for (std::size_t k = 0; k < r.count; ++k) {
            EXPECT_GE(r.reflections[k].delay_s, 0.0f);
            EXPECT_LT(r.reflections[k].gain, r.direct_gain);
        }
    }
    // Square stage of 10 m, source on the centre line 2.5 m ahead: the front wall at 5 m gives a
    // path of 7.5 m against 2.5 m direct.
    const PlacementRecord sq = placement_compute(STAGE_SQUARE, 10.0f, 0.0f, 0.5f, 0.0f);
    EXPECT_NEAR(sq.distance_m, 2.5f, 1e-5f);
    EXPECT_NEAR(sq.reflections[0].delay_s, 5.0f / 343.0f, 1e-5f);
    EXPECT_NEAR(sq.reflections[0].gain, 2.5f / 7.5f * 0.55f * sq.direct_gain, 1e-5f);
}

TEST(VoiceRoom, UnitRendersDirectSoundAndItsReflections) {
    constexpr float RATE = 48000.0f;
    VoicePlacement p = placement_new(RATE);
    VoicePanner panner = voice_panner_new(RATE);
    voice_placement_update(p, STAGE_SQUARE, 10.0f, 0.0f, 0.5f, 0.0f);
    ASSERT_GT(p.tap_count, 0u);
    float energy = p.record.direct_gain * p.record.direct_gain;
    for (std::size_t k = 0; k < p.tap_count; ++k) energy += p.taps[k].gain * p.taps[k].gain;
    EXPECT_FLOAT_EQ(p.energy, energy);
    // An impulse: the direct sound at once, the front wall's reflection 5 m / 343 m/s later.
    float direct = 0.0f, reflected = 0.0f;
    const auto wall = static_cast<std::size_t>(5.0f / 343.0f * RATE);
    for (std::size_t i = 0; i < 2 * wall; ++i) {
        const StereoSample y = placement_tick(p, panner, i == 0 ? 1.0f : 0.0f, false);
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
        if (i < 20) direct = std::max(direct, std::fabs(y.left));
        if (i > wall - 5 && i < wall + 20) reflected = std::max(reflected, std::fabs(y.left));
    }
    EXPECT_GT(direct, 0.1f);
    EXPECT_GT(reflected, 0.005f);
}

}  // namespace
}  // namespace keld
