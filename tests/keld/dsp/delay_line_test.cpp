#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "keld/dsp/delay_ring.h"
#include "keld/dsp/long_delay.h"
#include "keld/dsp/pitch_shift.h"

namespace keld {
namespace {

TEST(DelayRing, LengthIsAPowerOfTwoOfAtLeast16) {
    EXPECT_EQ(ring_length(0), 16u);
    EXPECT_EQ(ring_length(16), 16u);
    EXPECT_EQ(ring_length(17), 32u);
    EXPECT_EQ(ring_length(1448), 2048u);
    const DelayRing r = delay_ring_new(100);
    EXPECT_EQ(r.buffer.size(), 128u);
    EXPECT_EQ(r.mask, 127u);
}

TEST(DelayReadCubic, WholeDelaysAreExactAndShortOnesReadTheNewest) {
    DelayRing r = delay_ring_new(16);
    for (int i = 1; i <= 40; ++i) delay_ring_push(r, static_cast<float>(i) * 1.5f - 3.0f);
    const auto pushed = [](int k) { return static_cast<float>(41 - k) * 1.5f - 3.0f; };  // k pushes back
    for (int d = 1; d <= 12; ++d) EXPECT_EQ(delay_read_cubic(r, static_cast<float>(d)), pushed(d)) << d;
    EXPECT_EQ(delay_read_cubic(r, 0.3f), pushed(1));
    EXPECT_EQ(delay_read_cubic(r, 500.0f), pushed(12));  // clamped to length - 4 = 12
    // A linear ramp is reproduced exactly between samples by the cubic.
    EXPECT_NEAR(delay_read_cubic(r, 4.25f), pushed(4) - 0.25f * 1.5f, 1e-5f);
    // A NaN delay reads inside the ring instead of indexing out of it.
    EXPECT_TRUE(std::isnan(delay_read_cubic(r, std::numeric_limits<float>::quiet_NaN())));
}

TEST(PitchShift, RatioOneIsAFixedDelayOfHalfAWindow) {
    PitchShiftLine line = pitch_shift_line_new(40, 10.0f);
    std::vector<float> out;
    for (int n = 0; n < 30; ++n) out.push_back(pitch_shift_tick(line, n == 0 ? 1.0f : 0.0f, 1.0f));
    EXPECT_EQ(line.phase, 0.0f);
    // Phase 0 weighs tap 1 by sin^2(0) = 0 and tap 2 (phase 0.5, delay 1 + 5) by 1.
    for (int n = 0; n < 30; ++n) EXPECT_NEAR(out[n], n == 6 ? 1.0f : 0.0f, 1e-6f) << n;
}

TEST(PitchShift, OctaveUpDoublesTheFrequency) {
    constexpr float rate = 48000.0f;
    PitchShiftLine line = pitch_shift_line_new(static_cast<std::size_t>(0.09f * rate) + 8, 0.045f * rate);
    // Count zero crossings of a shifted 200 Hz sine over one second.
    int crossings = 0;
    float last = 0.0f;
    for (int n = 0; n < 48000; ++n) {
        const float y = pitch_shift_tick(line, std::sin(6.2831855f * 200.0f * n / rate), 2.0f);
        if (n > 4800 && (last < 0.0f) != (y < 0.0f)) ++crossings;
        last = y;
    }
    EXPECT_NEAR(crossings / 0.9, 800.0, 40.0);
}

struct Echoes {
    std::vector<float> left, right;
};

Echoes run_delay(bool pingpong, float feedback, float time_s, int n) {
    constexpr float rate = 48000.0f;
    LongDelay d = long_delay_new(rate);
    long_delay_set_block(d, 20000.0f, 0.0f);
    d.damp_l.a = d.damp_r.a = 0.0f;  // no damping, so echoes keep their shape
    Echoes e;
    for (int i = 0; i < n; ++i) {
        const auto y = mod_filter_tick(
            d, LongDelayInput{
                   .x = i == 0 ? 1.0f : 0.0f, .time_s = time_s, .feedback = feedback, .pingpong = pingpong});
        e.left.push_back(y.left);
        e.right.push_back(y.right);
    }
    return e;
}

TEST(DelayReadRun, GivesTheReadsBetweenPushesBitForBit) {
    // Each read of a run against delay_read after as many pushes, on a 64-sample ring: the shortest
    // delay a run takes and the longest the read allows, at and past a whole sample, with the
    // samples read lying across the ring's end and not.
    struct Case {
        std::uint64_t whole;
        float frac;
        std::uint64_t pushed;  // samples in the ring before the run
    };
    // The first read's oldest sample is at slot (pushes - 1 - whole) mod 64: 2 in the first case,
    // 34 to 60 in the others, where the 35 samples the run reads go round the ring's end.
    constexpr std::array cases{Case{RUN_READS + 1, 0.0f, 100}, Case{RUN_READS + 1, 0.37f, 68},
                               Case{RUN_READS + 1, 0.999f, 73}, Case{40, 0.5f, 91}, Case{60, 0.25f, 121}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.whole << " + " << c.frac << " after " << c.pushed << " pushes");
        DelayRing ring = delay_ring_new(64);
        ASSERT_EQ(ring.mask, 63u);
        std::uint32_t seed = 11;
        const auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        };
        for (std::uint64_t i = 0; i < c.pushed; ++i) delay_ring_push(ring, next());
        const RingRead at{.whole = c.whole, .frac = c.frac};
        std::array<float, RUN_READS> run;
        delay_read_run(ring, at, run.data());
        for (std::size_t j = 0; j < RUN_READS; ++j) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(run[j]),
                      std::bit_cast<std::uint32_t>(delay_read(ring, at)))
                << "read " << j;
            delay_ring_push(ring, next());
        }
    }
}

TEST(DelayPushReads, GivesAPushAndTheReadsPerSampleBitForBit) {
    // Runs of pushes, each followed by every tap's read, against a push and the reads per sample:
    // delays of 0 (a NaN), 1 and just under 2, which read the slot the next push overwrites, whole
    // and fractional ones, and the longest the ring allows, whose runs go in stretches of three;
    // from write positions that take the reads round the ring's end. The ring must end the same.
    struct Case {
        std::size_t ring;
        std::vector<float> delays;
        std::size_t pushed, n;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array cases{Case{64, {1.0f}, 100, 64},
                           Case{64, {1.4f, 2.0f, 2.7f, 1.999f}, 41, 37},
                           Case{16, {12.0f}, 9, 64},
                           Case{64, {nan, 5.5f, 60.0f}, 50, 64},
                           Case{256, {3.0f, 17.25f, 40.5f, 99.0f, 128.75f, 200.0f, 251.5f}, 230, 50},
                           Case{64, {7.0f}, 60, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ring << "-sample ring, " << c.delays.size() << " taps, " << c.n
                                          << " pushes after " << c.pushed);
        DelayRing fast = delay_ring_new(c.ring), plain = delay_ring_new(c.ring);
        std::uint32_t seed = 3;
        const auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        };
        for (std::size_t i = 0; i < c.pushed; ++i) {
            const float v = next();
            delay_ring_push(fast, v);
            delay_ring_push(plain, v);
        }
        std::vector<RingRead> taps;
        for (const float d : c.delays) taps.push_back(ring_read_of(fast, d));
        std::vector<float> x(c.n);
        for (float& v : x) v = next();
        std::vector<float> out(taps.size() * PUSH_READS_MOST);
        delay_push_reads(fast, x, taps, out.data());
        for (std::size_t j = 0; j < c.n; ++j) {
            delay_ring_push(plain, x[j]);
            for (std::size_t k = 0; k < taps.size(); ++k) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[k * PUSH_READS_MOST + j]),
                          std::bit_cast<std::uint32_t>(delay_read(plain, taps[k])))
                    << "push " << j << ", delay " << c.delays[k];
            }
        }
        EXPECT_EQ(fast.pos, plain.pos);
        EXPECT_EQ(fast.buffer, plain.buffer);
    }
}

TEST(DelayRingDelay, GivesAPushAndAReadPerSampleBitForBit) {
    // Stretches of uneven length through a 16-sample ring and a 64-sample one against a push and
    // a read per sample: no delay, one, shorter and longer than the stretch, the longest the ring
    // holds and past it, from write positions that make the stretches go round the ring's end.
    struct Case {
        std::size_t ring;
        std::uint64_t delay;
    };
    constexpr std::array cases{Case{16, 0},  Case{16, 1},  Case{16, 5},  Case{16, 15},
                               Case{16, 16}, Case{16, 40}, Case{64, 0},  Case{64, 3},
                               Case{64, 37}, Case{64, 63}, Case{64, 64}, Case{64, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ring << "-sample ring, delay " << c.delay);
        DelayRing fast = delay_ring_new(c.ring), plain = delay_ring_new(c.ring);
        ASSERT_EQ(fast.buffer.size(), c.ring);
        std::uint32_t seed = 5;
        for (const std::size_t n : {1u, 7u, 16u, 300u, 0u, 63u, 64u, 65u, 9u, 600u}) {
            std::vector<float> x(n);
            for (float& v : x) {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            }
            std::vector<float> want = x;
            for (float& v : want) {
                delay_ring_push(plain, v);
                v = delay_ring_at(plain, c.delay + 1);
            }
            delay_ring_delay(fast, x, c.delay);
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(x[k]), std::bit_cast<std::uint32_t>(want[k]))
                    << "stretch of " << n << ", sample " << k;
            ASSERT_EQ(fast.pos, plain.pos);
            ASSERT_EQ(fast.buffer, plain.buffer);
        }
    }
}

TEST(ModFilterTick, FirstCallJumpsToTheDelayAndFeedbackZeroGivesOneEcho) {
    const Echoes e = run_delay(false, 0.0f, 0.01f, 1500);  // 480 samples
    EXPECT_NEAR(e.left[480], 1.0f, 1e-5f);
    EXPECT_NEAR(e.right[480], 1.0f, 1e-5f);
    float later = 0.0f;
    for (int i = 500; i < 1500; ++i) later = std::max(later, std::fabs(e.left[i]) + std::fabs(e.right[i]));
    EXPECT_EQ(later, 0.0f);
}

TEST(ModFilterTick, PingPongAlternatesSides) {
    const Echoes e = run_delay(true, 0.7f, 0.01f, 1500);
    EXPECT_NEAR(e.left[480], 1.0f, 1e-5f);
    EXPECT_EQ(e.right[480], 0.0f);
    // The second echo is the first one through the 250 Hz high-pass, so look at its peak.
    auto peak = [](const std::vector<float>& v, int from) {
        float p = 0.0f;
        for (int i = from; i < from + 40; ++i) p = std::max(p, std::fabs(v[i]));
        return p;
    };
    EXPECT_GT(peak(e.right, 958), 0.5f);
    EXPECT_EQ(peak(e.left, 958), 0.0f);
    EXPECT_GT(peak(e.left, 1438), 0.3f);
}

}  // namespace
}  // namespace keld
