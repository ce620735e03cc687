// The true-peak guard over runs of any length against its sample-by-sample reference: the same
// output, gains and state, bit for bit, in each build of the kernels; the same peaks wherever the
// limiter reads them (a peak at or below its threshold may read as silence).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "keld/stages/dynamics/true_peak_guard.h"
#include "keld/stages/dynamics/true_peak_guard_reference.h"
#include "support/kernel_builds.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(TruePeakGuard, RunsMatchTheReferencePairByPair) {
    const ClipSettings cs = clip_settings(false, 0.0f, -1.0f, 0.0f, true, 6.0f, 80.0f);
    const float threshold = LIMIT_THRESHOLD * db_to_gain(cs.ceiling_db);
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        TruePeakGuard fast = true_peak_guard_new(RATE), plain = true_peak_guard_new(RATE);
        std::size_t t = 0, quiet_read = 0;
        // Across a slice's edge, a chunk, single pairs and an empty run; loud intersample peaks,
        // peaks only between samples, silence and -0, and both channels quiet.
        for (const std::size_t n : {1u, 7u, 255u, 256u, 257u, 2048u, 0u, 3u, 600u}) {
            std::vector<float> l(n), r(n);
            for (std::size_t i = 0; i < n; ++i, ++t) {
                const float x = 1.4f * std::sin(0.49f * 3.14159265f * static_cast<float>(t));
                // A quarter of the rate at 45 degrees: samples at 0.71, the peaks between them at 1.
                const float between = std::sin(0.5f * 3.14159265f * static_cast<float>(t) + 0.785398f);
                const std::size_t at = t % 900;
                l[i] = at < 300 ? x : at < 450 ? between : (t % 2 ? -0.0f : 0.0f);
                r[i] = (t % 900 < 600 ? 0.7f : 0.02f) * std::cos(0.3f * static_cast<float>(t));
            }
            std::vector<float> l2 = l, r2 = r, peaks(n), peaks2(n), gains(n), gains2(n);
            true_peak_guard_run(fast, cs, true, l, r, peaks, gains);
            true_peak_guard_run_reference(plain, cs, true, l2, r2, peaks2, gains2);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(same_bits(l[i], l2[i])) << "run of " << n << ", pair " << i;
                ASSERT_TRUE(same_bits(r[i], r2[i])) << "run of " << n << ", pair " << i;
                if (peaks[i] > threshold || peaks2[i] > threshold) {
                    ASSERT_TRUE(same_bits(peaks[i], peaks2[i])) << "run of " << n << ", pair " << i;
                }
                quiet_read += peaks[i] == 0.0f && peaks2[i] > 0.0f;
                ASSERT_TRUE(same_bits(gains[i], gains2[i])) << "run of " << n << ", pair " << i;
            }
        }
        EXPECT_EQ(fast.ring_l, plain.ring_l);
        EXPECT_EQ(fast.ring_r, plain.ring_r);
        EXPECT_EQ(fast.pos, plain.pos);
        EXPECT_GT(quiet_read, 0u) << "quiet windows were passed over";
    }
}

TEST(TruePeakGuard, ALoudPairAnywhereInTheWindowIsHeard) {
    // One loud sample in silence, on either channel, at every place a group's window can hold it
    // (its first pair to its last, which the window's edge taps weigh least): each interval it
    // lifts above the threshold must read as the reference reads it, never as a quiet group.
    const ClipSettings cs = clip_settings(false, 0.0f, -1.0f, 0.0f, true, 6.0f, 80.0f);
    const float threshold = LIMIT_THRESHOLD * db_to_gain(cs.ceiling_db);
    for (const InstructionSet set : test::kernel_builds()) {
        const test::KernelBuild build(set);
        for (const bool on_left : {true, false}) {
            for (std::size_t at = 0; at < 80; ++at) {
                SCOPED_TRACE(::testing::Message()
                             << test::build_name(set) << (on_left ? ", left" : ", right") << " at " << at);
                TruePeakGuard fast = true_peak_guard_new(RATE), plain = true_peak_guard_new(RATE);
                constexpr std::size_t N = 160;
                std::vector<float> l(N, 0.0f), r(N, 0.0f);
                (on_left ? l : r)[at] = 1e4f;
                std::vector<float> l2 = l, r2 = r, peaks(N), peaks2(N), gains(N), gains2(N);
                true_peak_guard_run(fast, cs, true, l, r, peaks, gains);
                true_peak_guard_run_reference(plain, cs, true, l2, r2, peaks2, gains2);
                std::size_t loud = 0;
                for (std::size_t i = 0; i < N; ++i) {
                    if (peaks2[i] > threshold) {
                        ++loud;
                        ASSERT_TRUE(same_bits(peaks[i], peaks2[i])) << "pair " << i;
                    }
                    ASSERT_TRUE(same_bits(gains[i], gains2[i])) << "pair " << i;
                    ASSERT_TRUE(same_bits(l[i], l2[i])) << "pair " << i;
                    ASSERT_TRUE(same_bits(r[i], r2[i])) << "pair " << i;
                }
                EXPECT_GE(loud, 2 * TRUE_PEAK_HALF)
                    << "the sample lifts every interval whose window holds it";
            }
        }
    }
}

}  // namespace
}  // namespace keld
