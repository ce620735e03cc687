/*
 * Drives the stereo imager sample by sample through a small rig and checks what comes out, what
 * the meters say and, in places, the state itself. Each signal is chosen so that one effect shows
 * alone: equal channels carry no side, opposite channels carry only side, and a single impulse
 * exposes a delay. Settings start from the defaults and are changed before the rig is built,
 * because its constructor is what prepares the imager from them. The block run is held to the
 * per-sample tick as its reference, bit for bit.
 */
#include "keld/stages/tone/imager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "keld/dsp/dsp_constants.h"
#include "stage_signals.h"

namespace keld {
namespace {

using namespace test_signals;

struct ImagerRig {
    // Allocated by the member initialiser, so the state exists before the constructor body
    // prepares it with the settings.
    ImagerState im = imager_new(RATE);
    // A copy taken after each tick. Work done on `im` by another route does not reach it, so such
    // a test has to call imager_meters itself.
    ImagerMeters meters;

    explicit ImagerRig(const Settings& s) { imager_prepare(im, s); }
    StereoSample tick(StereoSample in) {
        const StereoSample out = imager_tick(im, in);
        meters = imager_meters(im);
        return out;
    }
};

std::vector<std::size_t> line_lengths(const Decorrelator& d) {
    std::vector<std::size_t> n;
    for (const auto& line : d.lines) n.push_back(line.size());
    return n;
}

// The delays are fixed times rather than fixed counts: 148 samples at 48 kHz is about 3.08 ms. At
// 100 Hz that would be 0.3 of a sample, which is where the floor of one sample takes hold. The
// ring has a power-of-two size at each rate tried here.
TEST(ImagerNew, LinesAndRingFollowTheRate) {
    const ImagerState im = imager_new(48000.0f);
    EXPECT_EQ(line_lengths(im.spread), (std::vector<std::size_t>{148, 225, 302, 427}));
    EXPECT_EQ(line_lengths(im.widen), (std::vector<std::size_t>{168, 254, 341, 482}));
    EXPECT_EQ(im.haas.buffer.size(), 4096u);
    EXPECT_EQ(imager_new(44100.0f).haas.buffer.size(), 4096u);
    EXPECT_EQ(imager_new(96000.0f).haas.buffer.size(), 8192u);
    EXPECT_EQ(imager_new(100.0f).spread.lines[0].size(), 1u) << "never shorter than one sample";
}

TEST(Imager, NeutralSettingsPassTheInput) {
    ImagerRig rig(defaults());
    Noise noise;
    for (std::size_t i = 0; i < 2000; ++i) {
        // Braces evaluate left to right, so the left channel gets the earlier noise value on any
        // compiler.
        const StereoSample in{noise.next(0.5f), noise.next(0.5f)};
        const StereoSample out = rig.tick(in);
        ASSERT_NEAR(out.left, in.left, 1e-6f) << i;
        ASSERT_NEAR(out.right, in.right, 1e-6f) << i;
    }
}

// Widening adds only side: the mono sum of a mono input stays the input, for any wet share.
TEST(Imager, WideningAMonoInputKeepsItsMonoSum) {
    for (float mix : {1.0f, 0.4f}) {
        SCOPED_TRACE(mix);
        Settings s = defaults();
        // A mono input has no side to scale, so the difference between the channels seen below has
        // to be made from the mid.
        s.mid_width = 2.0f;
        s.spread = 0.5f;
        s.img_mix = mix;
        ImagerRig rig(s);
        Noise noise;
        float side = 0.0f;
        for (std::size_t i = 0; i < 4000; ++i) {
            const float x = noise.next(0.5f);
            const StereoSample out = rig.tick({x, x});
            // With left = M + S and right = M - S the half sum is M whatever S is, and M equals x
            // here.
            ASSERT_NEAR((out.left + out.right) * 0.5f, x, 1e-6f) << i;
            side = std::max(side, std::fabs(out.left - out.right));
        }
        EXPECT_GT(side, 0.01f) << "the mono input became stereo";
        EXPECT_GT(rig.meters.band_widths[1], 0.1f);
        EXPECT_LT(rig.meters.correlation, 0.999f);
    }
}

TEST(Imager, LowWidthZeroRemovesTheLowSide) {
    Settings s = defaults();
    s.low_width = 0.0f;
    ImagerRig rig(s);
    float side = 0.0f;
    for (std::size_t i = 0; i < 24000; ++i) {
        const float a = sine(40.0f, i, 0.5f);
        const StereoSample out = rig.tick({a, -a});  // side only, far below the 250 Hz crossover
        // The first 12000 samples are left out so that the filters' start-up does not count
        // towards the peak. Half the channel difference is the side, which goes in with a peak of
        // 0.5.
        if (i > 12000) side = std::max(side, std::fabs(out.left - out.right) * 0.5f);
    }
    // What is left after the low band is removed is a first-order high-pass: 40/250 = 0.16 gives a
    // gain of 0.16 / sqrt(1 + 0.0256), about 0.158. The side then peaks near 0.079, under the
    // limit of 0.1.
    EXPECT_LT(side, 0.5f * 0.2f) << "first-order slope: 40 Hz is down by 16 dB or more";
    EXPECT_LT(rig.meters.band_widths[0], 0.3f);
}

// `haas` 10 ms at 48 kHz reads the right channel 480 samples back, counting the newest as 1.
TEST(Imager, HaasDelaysTheRightChannel) {
    Settings s = defaults();
    s.haas = 10.0f;
    ImagerRig rig(s);
    std::vector<StereoSample> out;
    for (std::size_t i = 0; i < 700; ++i)
        out.push_back(rig.tick(i == 100 ? StereoSample{1.0f, 1.0f} : StereoSample{}));
    EXPECT_FLOAT_EQ(out[100].left, 1.0f);
    // The right channel is delayed whole: no undelayed part of the impulse may leak through at
    // once.
    EXPECT_NEAR(out[100].right, 0.0f, 1e-6f);
    // A delay of 480 that counts the newest sample as 1 reaches back 479 samples, so the impulse
    // of tick 100 appears at tick 579.
    EXPECT_NEAR(out[100 + 479].right, 1.0f, 1e-3f);
    s.haas = 0.05f;
    ImagerRig off(s);
    EXPECT_FLOAT_EQ(off.tick({0.3f, 0.3f}).right, 0.3f) << "at or below 0.05 ms the right is undelayed";
}

TEST(Imager, AutoPanSwingsTheSumAtConstantPower) {
    Settings s = defaults();
    s.autopan_depth = 1.0f;
    s.autopan_rate = 1.0f;
    ImagerRig rig(s);
    const float m = 0.5f;
    StereoSample quarter{}, three_quarters{};
    // Counting from 1 makes `i` the number of samples already processed. At 1 Hz and 48 kHz, 12000
    // samples are a quarter of the pan cycle and 36000 three quarters, the two extremes.
    for (std::size_t i = 1; i <= 36000; ++i) {
        const StereoSample out = rig.tick({m, m});
        if (i == 12000) quarter = out;
        if (i == 36000) three_quarters = out;
    }
    EXPECT_NEAR(quarter.left, 0.0f, 1e-3f);
    // Constant power: centred, the channels carry m² + m² = 2m², so one channel alone has to carry
    // sqrt(2) * m.
    EXPECT_NEAR(quarter.right, SQRT2_F * m, 1e-3f);
    EXPECT_NEAR(three_quarters.left, SQRT2_F * m, 1e-3f);
    EXPECT_NEAR(three_quarters.right, 0.0f, 1e-3f);
}

TEST(Imager, CorrelationMeter) {
    struct Case {
        const char* name;
        float right_sign;
        float want;
    };
    constexpr std::array cases{Case{"identical", 1.0f, 1.0f}, Case{"opposite", -1.0f, -1.0f},
                               Case{"silence", 0.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImagerRig rig(defaults());
        Noise noise;
        for (std::size_t i = 0; i < 4000; ++i) {
            // A sign of 0 silences both channels, not just the right. The meter must then rest at
            // 1 rather than divide zero by zero.
            const float x = c.right_sign == 0.0f ? 0.0f : noise.next(0.5f);
            rig.tick({x, c.right_sign * x});
        }
        EXPECT_NEAR(rig.meters.correlation, c.want, 1e-4f);
        if (c.right_sign == 0.0f) {
            EXPECT_EQ(rig.meters.band_widths, (std::array<float, 3>{}));
        }
    }
}

// A soloed band: mid band of M plus and minus the weighted mid band of the side; nothing else moves.
TEST(Imager, SoloedBandStandsTheHaasRingAndCorrelationStill) {
    Settings s = defaults();
    s.img_solo = 2;
    // A Haas time is set so that the delay would be in use if its unit ran. 1000 ticks are fewer
    // than the ring's 4096 places, so a position of 0 cannot come from wrapping round.
    s.haas = 5.0f;
    ImagerRig rig(s);
    Noise noise;
    for (std::size_t i = 0; i < 1000; ++i) {
        const float x = noise.next(0.5f);
        const StereoSample out = rig.tick({x, x});
        ASSERT_FLOAT_EQ(out.left, out.right) << "a mono input's soloed band stays mono";
    }
    EXPECT_EQ(rig.im.haas.pos, 0u);
    EXPECT_EQ(rig.meters.correlation, 1.0f);
}

TEST(Imager, NonFiniteInputResetsTheState) {
    Settings s = defaults();
    s.mid_width = 2.5f;
    s.spread = 1.0f;
    s.haas = 12.0f;
    s.autopan_depth = 0.5f;
    ImagerRig rig(s);
    Noise noise;
    for (std::size_t i = 0; i < 2000; ++i) rig.tick({noise.next(0.5f), noise.next(0.5f)});
    // One bad channel silences both outputs. Before this, 2000 ticks have filled the delays, and
    // 12 ms is 576 samples, so a NaN kept in the ring would come out again within the next 2000
    // ticks.
    const StereoSample bad = rig.tick({std::numeric_limits<float>::quiet_NaN(), 0.0f});
    EXPECT_EQ(bad.left, 0.0f);
    EXPECT_EQ(bad.right, 0.0f);
    for (std::size_t i = 0; i < 2000; ++i) {
        const StereoSample y = rig.tick({noise.next(0.5f), noise.next(0.5f)});
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << i;
    }
    // A running average that once took in a NaN would stay NaN, so the meters have to be cleared
    // as well.
    EXPECT_TRUE(std::isfinite(rig.meters.correlation));
}

// A run works unit by unit over chunks of samples: it must give the tick's samples and meters,
// across chunk ends and with a NaN inside a chunk (silence there, a clean start after it).
TEST(ImagerRun, GivesTheSamplesOfTheTick) {
    struct Case {
        const char* name;
        std::uint8_t solo;
        std::size_t nan_at;  // past the input: none
    };
    constexpr std::array cases{Case{"every unit", 0, 1000}, Case{"NaN inside a chunk", 0, 150},
                               Case{"soloed band", 3, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = defaults();
        s.low_width = 0.5f;
        s.mid_width = 1.5f;
        s.high_width = 2.0f;
        s.spread = 0.8f;
        s.haas = 12.0f;
        s.autopan_depth = 0.5f;
        s.autopan_rate = 0.5f;
        s.img_mix = 0.7f;
        s.img_solo = c.solo;
        ImagerRig tick(s), run(s);
        Noise noise;
        std::vector<float> left(300), right(300);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = noise.next(0.5f);
            // No noise value is drawn at the NaN, which shifts the later ones. Both paths read the
            // same arrays, so the comparison still holds.
            right[i] = i == c.nan_at ? std::numeric_limits<float>::quiet_NaN() : noise.next(0.5f);
        }
        std::vector<StereoSample> want;
        // The reference has to be collected first, because imager_run overwrites `left` and
        // `right` in place.
        for (std::size_t i = 0; i < left.size(); ++i) want.push_back(tick.tick({left[i], right[i]}));
        imager_run(run.im, left, right);
        for (std::size_t i = 0; i < left.size(); ++i) {
            // Exact equality also rules out a NaN in the output, since a NaN never equals
            // anything.
            ASSERT_EQ(left[i], want[i].left) << i;
            ASSERT_EQ(right[i], want[i].right) << i;
        }
        const ImagerMeters meters = imager_meters(run.im);
        EXPECT_EQ(meters.correlation, tick.meters.correlation);
        EXPECT_EQ(meters.band_widths, tick.meters.band_widths);
    }
}

TEST(ImagerPrepare, CrossoversAreClampedIntoTheirRange) {
    Settings s = defaults();
    s.low_x = 0.0f;
    s.high_x = 40000.0f;
    ImagerRig rig(s);
    // The coefficient is exp(-2π * f / rate). A crossover of 0 is raised to 1 Hz, and 40000 Hz is
    // lowered to 0.49 of the rate, which is 23520 Hz at 48 kHz.
    EXPECT_NEAR(rig.im.crossovers[SIDE_LOW].a, std::exp(-TWO_PI_F / RATE), 1e-7f);
    EXPECT_NEAR(rig.im.crossovers[MID_HIGH].a, std::exp(-TWO_PI_F * 0.49f), 1e-6f);
    s.low_x = 200.0f;
    // Preparing an existing state again must replace its coefficients: 200 Hz gives exp(-0.02618)
    // = 0.97416.
    imager_prepare(rig.im, s);
    EXPECT_NEAR(rig.im.crossovers[WIDEN_LOW].a, 0.97416f, 1e-5f);
}

}  // namespace
}  // namespace keld
