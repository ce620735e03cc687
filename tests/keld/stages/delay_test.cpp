// The delay section: echo times from the division table, where echoes and taps land and how loud,
// the throw gate, ducking, and a non-finite input that must not ring on.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "keld/records/tempo_divisions.h"
#include "keld/stages/space/delay.h"
#include "keld/stages/space/space.h"
#include "support/kernel_builds.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
constexpr std::size_t OPEN_GATE = 8000;  // samples for the throw gate to open from 0

TEST(Delay, EchoTimeFollowsDivisionTempoAndLimits) {
    struct Case {
        std::string_view name;
        std::uint64_t division;
        bool ms_mode;
        float echo_ms;
        double bpm;
        float want_s;
    };
    constexpr std::array cases{
        Case{"Slap at 60 BPM", 0, false, 0, 60, 0.095f},
        Case{"Slap at 200 BPM", 0, false, 0, 200, 0.095f},
        Case{"1/8 at 120 BPM", 11, false, 0, 120, 0.25f},
        Case{"1/4T at 120 BPM", 13, false, 0, 120, 1.0f / 3.0f},
        Case{"1 Bar at 20 BPM: 30 BPM gives 8 s, held to 4 s", 19, false, 0, 20, 4.0f},
        Case{"1/16 at 400 BPM: held to 300", 8, false, 0, 400, 0.05f},
        Case{"above the table: 1 Bar", 40, false, 0, 120, 2.0f},
        Case{"free 0 ms", 11, true, 0, 120, 0.001f},
        Case{"free 5000 ms", 11, true, 5000, 120, 4.0f},
        Case{"free 330 ms", 11, true, 330, 120, 0.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(delay_echo_seconds(c.division, c.ms_mode, c.echo_ms, c.bpm), c.want_s, 1e-6f);
    }
}

TEST(Delay, DivisionBeatsMatchTheDivisionParameter) {
    ASSERT_EQ(DELAY_DIVISION_BEATS.size(), DELAY_DIVISIONS.size());
    for (std::size_t i = 1; i < DELAY_DIVISIONS.size(); ++i) {
        SCOPED_TRACE(DELAY_DIVISIONS[i].name);
        EXPECT_FLOAT_EQ(DELAY_DIVISION_BEATS[i], DELAY_DIVISIONS[i].beats);
    }
}

// Only the section at unit level, no damping to speak of, no feedback, no taps.
Settings echo_settings() {
    Settings s{};
    s.dly_on = true;
    s.dly_sec = 1.0f;
    s.delay_mix = 1.0f;
    s.delay_div = 11;  // 1/8
    s.delay_tone = 20000.0f;
    return s;
}

struct Echoes {
    std::vector<float> left, right;
    float peak = 0.0f, duck_db = 0.0f;
};

// An impulse once the throw gate is open, then silence; `duck` is the space duck level.
Echoes impulse_through(DelayState& d, const Settings& s, std::size_t after, float duck = 0.0f,
                       double bpm = 120.0) {
    delay_block(d, s, bpm);
    Echoes run;
    for (std::size_t i = 0; i < OPEN_GATE; ++i) delay_tick(d, s, 0.0f, duck, run.peak, run.duck_db);
    for (std::size_t i = 0; i < after; ++i) {
        const StereoSample y = delay_tick(d, s, i == 0 ? 1.0f : 0.0f, duck, run.peak, run.duck_db);
        run.left.push_back(y.left);
        run.right.push_back(y.right);
    }
    return run;
}

std::size_t loudest(const std::vector<float>& x) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[at])) at = i;
    return at;
}

TEST(Delay, EchoLandsAtTheDivisionTimeAndPingPongAlternates) {
    DelayState d = delay_new(RATE);
    Settings s = echo_settings();
    Echoes run = impulse_through(d, s, 14000);
    EXPECT_EQ(loudest(run.left), 12000u) << "1/8 at 120 BPM is 0.25 s";
    EXPECT_NEAR(run.left[12000], 1.0f, 0.1f);
    EXPECT_EQ(run.left, run.right);

    // Ping-pong with feedback: the first echo on the left, the next on the right, then left.
    DelayState p = delay_new(RATE);
    s.pingpong = true;
    s.delay_fb = 0.5f;
    run = impulse_through(p, s, 40000);
    for (const std::size_t at : {12000u, 24000u, 36000u}) {
        SCOPED_TRACE(at);
        const bool left_side = at != 24000u;
        const float l = std::fabs(run.left[at]), r = std::fabs(run.right[at]);
        EXPECT_GT(left_side ? l : r, 0.1f);
        EXPECT_LT(left_side ? r : l, 1e-3f);
    }
}

TEST(Delay, TapSitsAtItsSixteenthsWithConstantPowerPan) {
    struct Case {
        float pan, want_left, want_right;
    };
    constexpr std::array cases{Case{0.0f, 0.70710677f, 0.70710677f}, Case{-1.0f, 1.0f, 0.0f},
                               Case{1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        DelayState d = delay_new(RATE);
        Settings s = echo_settings();
        s.delay_mix = 0.0f;
        s.taps_mix = 1.0f;
        s.taps[2] = {.on = true, .sixteenths = 4.0f, .level = 1.0f, .pan = c.pan, .high_cut = 20000.0f};
        const Echoes run = impulse_through(d, s, 26000);
        // Each side's whole response is the tap's gain; it lies around 0.5 s.
        float sum_l = 0.0f, sum_r = 0.0f;
        for (std::size_t i = 0; i < run.left.size(); ++i) {
            sum_l += run.left[i];
            sum_r += run.right[i];
        }
        EXPECT_NEAR(sum_l, c.want_left, 1e-3f);
        EXPECT_NEAR(sum_r, c.want_right, 1e-3f);
        const std::size_t at = loudest(c.pan > 0 ? run.right : run.left);
        EXPECT_NEAR(static_cast<double>(at), 24000.0, 1.0) << "4 sixteenths at 120 BPM is 0.5 s";
    }
}

TEST(SpaceDucking, SliceLevelsGiveWhatOneSampleAtATimeGives) {
    // Each source of the key (voice, sidechain, both, none), read or not, over a slice in which
    // some records already have their level: the same levels and follower as space_duck_level
    // sample by sample, with the sidechain louder, softer and non-finite in turn.
    constexpr std::size_t N = 600;
    std::vector<float> x(N), sidechain(N);
    for (std::size_t i = 0; i < N; ++i) {
        x[i] = 0.6f * std::sin(0.05f * static_cast<float>(i)) * (i < 300 ? 1.0f : 0.01f);
        sidechain[i] = i % 200 < 50 ? 0.9f : 0.001f;
    }
    x[123] = std::numeric_limits<float>::infinity();
    sidechain[321] = std::numeric_limits<float>::quiet_NaN();
    for (const bool from_sc : {false, true}) {
        for (const bool both : {false, true}) {
            for (const bool has_sc : {false, true}) {
                for (const float duck : {0.0f, 0.5f}) {
                    SCOPED_TRACE(fmt::format("from sidechain {}, both {}, sidechain {}, duck {}", from_sc,
                                             both, has_sc, duck));
                    Settings s{};
                    s.duck_off = !from_sc && both;  // no key at all
                    s.duck_from_sc = from_sc;
                    s.duck_both = both;
                    s.dly_duck = duck;
                    SpaceState one = space_new(RATE, false), slice = space_new(RATE, false);
                    std::vector<float> level(N, -1.0f);
                    for (std::size_t i = 0; i < N; i += 7) level[i] = 0.25f;  // found by an earlier section
                    std::vector<float> want = level;
                    for (std::size_t i = 0; i < N; ++i)
                        if (want[i] < 0.0f) want[i] = space_duck_level(one, s, x[i], sidechain[i], has_sc);
                    for (std::size_t at = 0; at < N; at += 64) {
                        const std::size_t n = std::min<std::size_t>(64, N - at);
                        space_duck_levels(slice, duck_run(s, has_sc), std::span(x).subspan(at, n),
                                          std::span(sidechain).subspan(at, n),
                                          std::span(level).subspan(at, n));
                    }
                    for (std::size_t i = 0; i < N; ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(level[i]),
                                  std::bit_cast<std::uint32_t>(want[i]))
                            << i;
                    EXPECT_EQ(slice.duck_env, one.duck_env);
                }
            }
        }
    }
}

TEST(Delay, DuckingLowersTheWholeSectionBy24Db) {
    DelayState plain = delay_new(RATE), ducked = delay_new(RATE);
    Settings s = echo_settings();
    s.taps_mix = 1.0f;
    s.taps[0] = {.on = true, .sixteenths = 2.0f, .level = 1.0f, .high_cut = 20000.0f};
    s.dly_duck = 1.0f;
    const Echoes a = impulse_through(plain, s, 13000, 0.0f);
    const Echoes b = impulse_through(ducked, s, 13000, 1.0f);
    for (const std::size_t at : {loudest(a.left), std::size_t{12000}}) {
        SCOPED_TRACE(at);
        EXPECT_NEAR(b.left[at] / a.left[at], std::pow(10.0f, -24.0f / 20.0f), 1e-4f);
    }
    EXPECT_FLOAT_EQ(b.duck_db, 24.0f);
    EXPECT_FLOAT_EQ(a.duck_db, 0.0f);
    EXPECT_GT(a.peak, 0.9f);
}

TEST(Delay, ReleasedThrowLetsNothingNewInWhileEchoesRepeat) {
    DelayState d = delay_new(RATE);
    Settings s = echo_settings();
    s.delay_fb = 0.9f;
    s.delay_div = 8;  // 1/16: 0.125 s, 6000 samples
    Echoes open = impulse_through(d, s, 100);
    // Throw mode on, button up: the gate closes (0.3 % a sample), the first echoes go on.
    s.throw_mode = true;
    float peak = 0.0f, duck = 0.0f;
    std::vector<float> out;
    for (std::size_t i = 0; i < 48000; ++i) {
        const float x = i == 27000 ? 1.0f : 0.0f;  // sung with the throw released
        out.push_back(delay_tick(d, s, x, 0.0f, peak, duck).left);
    }
    // Echoes of the first impulse every 6000 samples, from 100 samples before this run began.
    EXPECT_GT(std::fabs(out[5900]), 0.3f);
    EXPECT_GT(std::fabs(out[47900]), 0.05f);
    // Nothing of the second impulse: no echo 6000 samples after it, half way between old ones.
    float between = 0.0f;
    for (std::size_t i = 33000 - 50; i < 33000 + 50; ++i) between = std::max(between, std::fabs(out[i]));
    EXPECT_LT(between, 1e-4f);
    EXPECT_LT(d.gate, 1e-6f);

    // The section off returns silence but the gate keeps moving.
    s.dly_on = false;
    s.throw_ = true;
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(delay_tick(d, s, 1.0f, 0.0f, peak, duck).left, 0.0f);
    EXPECT_GT(d.gate, 0.2f);
}

TEST(Delay, NonFiniteInputClearsTheLinesAtOnce) {
    DelayState d = delay_new(RATE);
    Settings s = echo_settings();
    s.delay_fb = 0.9f;
    s.taps_mix = 1.0f;
    s.taps[0] = {.on = true, .sixteenths = 3.0f, .level = 1.0f, .high_cut = 8000.0f};
    impulse_through(d, s, 30000);  // echoes and taps ringing
    float peak = 0.0f, duck = 0.0f;
    for (const float bad : {std::nanf(""), INFINITY}) {
        SCOPED_TRACE(bad);
        const StereoSample y = delay_tick(d, s, bad, 0.0f, peak, duck);
        EXPECT_EQ(y.left, 0.0f);
        for (std::size_t i = 0; i < 60000; ++i) {
            const StereoSample z = delay_tick(d, s, 0.0f, 0.0f, peak, duck);
            ASSERT_EQ(z.left, 0.0f) << "at " << i;
            ASSERT_EQ(z.right, 0.0f) << "at " << i;
        }
    }
}

TEST(Delay, SlicesGiveWhatTicksGive) {
    // A slice at a time against one tick at a time, bit for bit, in each build of the kernels: wet
    // pairs, gate, meters, and what the lines hold afterwards (a heard run follows each case).
    // Nothing heard moves the gate, the input guard and the duck meter once per slice; the echo
    // heard alone on a plain line (no sweep, drive or pitch shift) runs the slice's own loop, which
    // reads the taps of several samples at once while the delay stands still and is longer than
    // they are: a gliding delay, one just too short (32.8 samples) and one just long enough go
    // through it, and a huge input whose echo comes round as infinity (first on the left with
    // ping-pong). With the duck off its pairs are taken side by side, unless a duck level is NaN.
    struct Case {
        std::string_view name;
        bool on, throw_mode;
        float taps_mix, delay_mix;
        std::size_t bad_at;  // `bad` in here; past the end for none
        bool pingpong = false;
        float sweep_depth = 0.0f, echo_drive = 0.0f, echo_pitch = 0.0f;
        float bad = std::numeric_limits<float>::quiet_NaN();  // the input at bad_at
        bool glide = false;  // the echo time moves from 1/64 to 3/128 as the runs start
        float rate = RATE;
        float echo_ms = 0.0f;  // a free time; 0 for 1/64
        float dly_duck = 0.5f;
        std::size_t nan_duck_at = ~std::size_t{0};  // a NaN duck level here
    };
    constexpr std::size_t N = 2000, NONE = N;
    constexpr std::array cases{
        Case{"nothing heard, gate closing", true, true, 0.0f, 0.0f, NONE},
        Case{"nothing heard, NaN in", true, false, 0.0f, 0.0f, 170},
        Case{"section off, NaN in", false, false, 0.0f, 0.0f, 5},
        Case{"echo and taps heard, NaN in", true, false, 0.7f, 1.0f, 90},
        Case{"plain echo, gate closing", true, true, 0.0f, 1.0f, NONE},
        Case{"plain echo, ping-pong, NaN in", true, false, 0.0f, 0.8f, 130, true},
        Case{"echo swept", true, false, 0.0f, 1.0f, NONE, false, 0.5f},
        Case{"echo driven", true, false, 0.0f, 1.0f, NONE, false, 0.0f, 0.4f},
        Case{"echo shifted", true, false, 0.0f, 1.0f, NONE, false, 0.0f, 0.0f, 5.0f},
        Case{.name = "plain echo, huge input", .on = true, .delay_mix = 1.0f, .bad_at = 130, .bad = 3e38f},
        Case{.name = "plain echo, ping-pong, huge input",
             .on = true,
             .delay_mix = 1.0f,
             .bad_at = 130,
             .pingpong = true,
             .bad = 3e38f},
        Case{.name = "plain echo, duck off", .on = true, .delay_mix = 1.0f, .bad_at = NONE, .dly_duck = 0.0f},
        Case{.name = "plain echo, ping-pong, duck off",
             .on = true,
             .delay_mix = 1.0f,
             .bad_at = NONE,
             .pingpong = true,
             .dly_duck = 0.0f},
        Case{.name = "plain echo, duck off, a NaN duck level",
             .on = true,
             .delay_mix = 1.0f,
             .bad_at = NONE,
             .dly_duck = 0.0f,
             .nan_duck_at = 700},
        Case{.name = "plain echo gliding", .on = true, .delay_mix = 1.0f, .bad_at = NONE, .glide = true},
        Case{.name = "plain echo of 32.8 samples, NaN in",
             .on = true,
             .delay_mix = 1.0f,
             .bad_at = 300,
             .rate = 16000.0f,
             .echo_ms = 2.05f},
        Case{.name = "plain echo of 33.6 samples, NaN in",
             .on = true,
             .delay_mix = 1.0f,
             .bad_at = 300,
             .rate = 16000.0f,
             .echo_ms = 2.1f},
    };
    for (const InstructionSet set : test::kernel_builds()) {
        const test::KernelBuild build(set);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << test::build_name(set));
            Settings s = echo_settings();
            s.delay_fb = 0.6f;
            s.taps[0] = {.on = true, .sixteenths = 0.25f, .level = 1.0f, .high_cut = 8000.0f};
            s.dly_duck = c.dly_duck;
            s.dly_sec = 0.8f;
            s.taps_mix = 0.7f;
            s.delay_div = 2;  // 1/64: echoes come round within the run
            s.pingpong = c.pingpong;
            s.sweep_depth = c.sweep_depth;
            s.sweep_rate = 3.0f;
            s.echo_drive = c.echo_drive;
            s.echo_pitch = c.echo_pitch;
            s.echo_ms_mode = c.echo_ms > 0.0f;
            s.echo_ms = c.echo_ms;
            std::array<DelayState, 2> d{delay_new(c.rate), delay_new(c.rate)};
            std::array<float, 2> peak{}, duck_db{};
            std::vector<float> x(N), duck(N);
            std::uint32_t seed = 3;
            for (std::size_t i = 0; i < N; ++i) {
                seed = seed * 1664525u + 1013904223u;
                x[i] = i == c.bad_at ? c.bad : 3.0f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
                duck[i] = i == c.nan_duck_at ? std::numeric_limits<float>::quiet_NaN()
                                             : static_cast<float>(i % 50) / 50.0f;
            }
            for (DelayState& state : d) impulse_through(state, s, 1400);  // the tap about to sound, gate open
            if (c.glide) {
                s.delay_div = 3;
                for (DelayState& state : d) delay_block(state, s, 120.0);
            }
            s.throw_mode = c.throw_mode;
            for (const bool heard : {false, true}) {
                s.dly_on = heard || c.on;
                s.taps_mix = heard ? 0.7f : c.taps_mix;
                s.delay_mix = heard ? 1.0f : c.delay_mix;
                const DelayRun run = delay_run(s);
                std::vector<StereoSample> wet(N);
                for (std::size_t from = 0; from < N; from += 64) {
                    const std::size_t n = std::min<std::size_t>(64, N - from);
                    delay_slice(d[1], s, run, std::span(x).subspan(from, n), std::span(duck).subspan(from, n),
                                std::span(wet).subspan(from, n), peak[1], duck_db[1]);
                }
                for (std::size_t i = 0; i < N; ++i) {
                    const StereoSample y = delay_tick(d[0], s, x[i], duck[i], peak[0], duck_db[0]);
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(wet[i]))
                        << (heard ? "heard run" : "case run") << ", sample " << i;
                }
                EXPECT_EQ(d[0].gate, d[1].gate);
                EXPECT_EQ(peak[0], peak[1]);
                EXPECT_EQ(duck_db[0], duck_db[1]);
                x[c.bad_at % N] = 0.25f;
            }
        }
    }
}

}  // namespace
}  // namespace keld
