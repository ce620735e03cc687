/*
 * Runs a one-pole smoother in two forms, one keeping a share of the remaining distance and one
 * adding a share of it, and checks that both cover the same part of a step.
 */
#include "keld/dsp/gain.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace keld {
namespace {

// After its time constant a one-pole smoother has covered 1 - 1/e of a step, whichever form runs it.
TEST(TimeConstant, StepIsCoveredToOneMinusOneOverEAfterTheTimeConstant) {
    struct Case {
        float time_s, rate;
    };
    constexpr std::array cases{Case{0.001f, 48000.0f}, Case{0.02f, 96000.0f}, Case{0.15f, 44100.0f}};
    const float want = 1.0f - 1.0f / std::numbers::e_v<float>;
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} s at {} Hz", c.time_s, c.rate));
        const float keep = time_constant_coeff(c.time_s, c.rate);
        const float step = time_constant_step(c.time_s, c.rate);
        EXPECT_EQ(keep, time_constant_coeff_samples(c.time_s * c.rate));
        EXPECT_EQ(step, 1.0f - keep);
        float kept = 0.0f, stepped = 0.0f;
        // 0.15 s at 44100 Hz is 6615 samples. Each one multiplies the distance left by keep, so
        // about 1/e of it remains at the end. Rounding keeps a float product just under a whole
        // number from losing a sample.
        for (long n = std::lround(c.time_s * c.rate); n > 0; --n) {
            kept = 1.0f + (kept - 1.0f) * keep;
            stepped += (1.0f - stepped) * step;
        }
        EXPECT_NEAR(kept, want, 1e-3f);
        EXPECT_NEAR(stepped, want, 1e-3f);
    }
}

}  // namespace
}  // namespace keld
