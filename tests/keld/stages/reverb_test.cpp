// The reverb unit and section: every character stays finite and dies away, a new character cuts
// the tail, freeze holds it at its floor, ducking and layers, and a non-finite value that must
// not ring on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "keld/stages/space/reverb_block.h"
#include "stage_signals.h"
#include "support/kernel_builds.h"

namespace keld {
namespace {

using test_signals::Noise;
using test_signals::RATE;

double energy(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double e = 0.0;
    for (std::size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
    return e;
}

TEST(ReverbTank, EveryCharacterWithRandomSettingsStaysFiniteAndDiesAway) {
    // A burst of noise, then silence: the second after the burst carries clearly more than a
    // second, five seconds on (the longest, a church at full size, loses about 4 dB a second).
    constexpr std::size_t BURST = 24000, LEN = 7 * 48000;
    Noise rnd{7};
    for (std::uint64_t kind = 0; kind < REVERB_KINDS; ++kind) {
        for (int trial = 0; trial < 2; ++trial) {
            // The first trial is the longest tail a character can have, with full shimmer.
            const bool longest = trial == 0;
            const float size = longest ? 1.0f : rnd.uniform(0, 1), damp = longest ? 0.0f : rnd.uniform(0, 1);
            const float pre = rnd.uniform(0, 300), reverse = longest ? 0.0f : rnd.uniform(0, 1);
            const float shimmer = longest ? 1.0f : rnd.uniform(0, 1);
            SCOPED_TRACE(::testing::Message()
                         << REVERB_CHARACTERS[kind].name << " size " << size << " damp " << damp << " pre "
                         << pre << " shimmer " << shimmer << " reverse " << reverse);
            ReverbTank t = reverb_tank_new(RATE);
            reverb_type_select(t, kind);
            Noise noise{static_cast<std::uint32_t>(kind + 1)};
            std::vector<float> out(LEN);
            for (std::size_t i = 0; i < LEN; ++i) {
                const float x = i < BURST ? noise.next(0.5f) : 0.0f;
                const StereoSample y = space_process(t, x, size, damp, pre, shimmer, reverse, false);
                ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << "at " << i;
                out[i] = y.left + y.right;
            }
            const double early = energy(out, BURST, BURST + 48000);
            const double late = energy(out, LEN - 48000, LEN);
            EXPECT_GT(early, 0.0);
            EXPECT_LT(late, 0.25 * early);
        }
    }
}

TEST(ReverbTank, KindAboveTheTableIsTheLastAndSelectingItAgainKeepsTheTail) {
    ReverbTank t = reverb_tank_new(RATE);
    reverb_type_select(t, 99);
    EXPECT_EQ(t.kind, REVERB_KINDS - 1);
    for (std::size_t i = 0; i < 4800; ++i) space_process(t, i == 0 ? 1.0f : 0.0f, 0.8f, 0.2f, 0, 0, 0, false);
    reverb_type_select(t, 99);
    reverb_type_select(t, REVERB_KINDS - 1);
    float tail = 0.0f;
    for (std::size_t i = 0; i < 4800; ++i)
        tail = std::max(tail, std::fabs(space_process(t, 0.0f, 0.8f, 0.2f, 0, 0, 0, false).left));
    EXPECT_GT(tail, 1e-4f) << "reselecting the same character must not cut the tail";
}

TEST(ReverbTank, PreDelayAddsTheCharactersOwnAndStopsShortOfAQuarterSecond) {
    // How much later an impulse's tail starts with `pre_ms` than with none.
    struct Case {
        std::uint64_t kind;
        float pre_ms, want_ms;
    };
    constexpr std::array cases{Case{0, 100, 100}, Case{4, 200, 200}, Case{4, 230, 249 - 35},
                               Case{10, 230, 249 - 45}, Case{2, 20, 20}};
    const auto onset = [](std::uint64_t kind, float pre_ms) {
        ReverbTank t = reverb_tank_new(RATE);
        reverb_type_select(t, kind);
        for (std::size_t i = 0; i < 48000; ++i) {
            const StereoSample y = space_process(t, i == 0 ? 1.0f : 0.0f, 0.5f, 0.5f, pre_ms, 0, 0, false);
            if (std::fabs(y.left) + std::fabs(y.right) > 1e-9f) return i;
        }
        return std::size_t{0};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << REVERB_CHARACTERS[c.kind].name << " " << c.pre_ms << " ms");
        const auto shift =
            static_cast<double>(onset(c.kind, c.pre_ms)) - static_cast<double>(onset(c.kind, 0));
        EXPECT_NEAR(shift, c.want_ms * 48.0, 1.0);
    }
}

TEST(ReverbTank, SpringIgnoresShimmerAndReverse) {
    ReverbTank a = reverb_tank_new(RATE), b = reverb_tank_new(RATE);
    reverb_type_select(a, REVERB_SPRING);
    reverb_type_select(b, REVERB_SPRING);
    Noise noise;
    for (std::size_t i = 0; i < 9600; ++i) {
        const float x = i < 2400 ? noise.next(0.5f) : 0.0f;
        const StereoSample ya = space_process(a, x, 0.5f, 0.5f, 0, 0, 0, false);
        const StereoSample yb = space_process(b, x, 0.5f, 0.5f, 0, 1.0f, 1.0f, false);
        ASSERT_EQ(ya.left, yb.left);
        ASSERT_EQ(ya.right, yb.right);
    }
}

TEST(ReverbTank, NonFiniteInputOrFrozenTailClearsTheTank) {
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        ReverbTank t = reverb_tank_new(RATE);
        t.feed_while_frozen = true;
        Noise noise;
        for (std::size_t i = 0; i < 4800; ++i)
            space_process(t, noise.next(0.5f), 1.0f, 0.0f, 0, 0.5f, 0, frozen);
        EXPECT_EQ(space_process(t, std::nanf(""), 1.0f, 0.0f, 0, 0.5f, 0, frozen).left, 0.0f);
        for (std::size_t i = 0; i < 48000; ++i) {
            const StereoSample y = space_process(t, 0.0f, 1.0f, 0.0f, 0, 0.5f, 0, frozen);
            ASSERT_EQ(y.left, 0.0f) << "at " << i;
            ASSERT_EQ(y.right, 0.0f) << "at " << i;
        }
    }
}

TEST(ReverbTank, RunsOfSamplesGiveWhatOneSampleAtATimeGives) {
    // The run form takes its samples stage by stage; every character, shimmer (which feeds each
    // sample back into the next), reverse, freeze, and a NaN and an overflowing burst that clear
    // the tank part-way through a run must come out bit for bit as sample by sample, in each build
    // of the kernels.
    struct Case {
        std::uint64_t kind;
        float shimmer, reverse;
        bool frozen;
        float pre_ms = 10.0f;
        bool feed = true;  // whether a frozen tank takes input
    };
    // A pre-delay of 0 reads one sample back, and one of 0.03 ms (1.44 samples) the slot the next
    // push overwrites too.
    constexpr std::array cases{Case{0, 0, 0, false},
                               Case{0, 0, 0, false, 0.0f},
                               Case{2, 0, 0, false, 0.0f},
                               Case{0, 0, 0, false, 0.03f},
                               Case{4, 0, 0.5f, false},
                               Case{REVERB_SPRING, 0, 0, false},
                               Case{REVERB_GATED, 0, 0, false},
                               Case{REVERB_BLOOM, 0, 0, false},
                               Case{10, 0.5f, 0, false},
                               Case{1, 0, 0, true},
                               Case{3, 0, 0, true, 0.0f, false}};
    constexpr std::size_t LEN = 6000, RUN = 97;  // runs longer and shorter than the tank's own slices
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << REVERB_CHARACTERS[c.kind].name << " shimmer " << c.shimmer
                                              << " reverse " << c.reverse << " frozen " << c.frozen
                                              << " feed " << c.feed << " pre-delay " << c.pre_ms << " ms");
            ReverbTank one = reverb_tank_new(RATE), runs = reverb_tank_new(RATE);
            for (ReverbTank* t : {&one, &runs}) {
                reverb_type_select(*t, c.kind);
                t->feed_while_frozen = c.feed;
            }
            const ReverbTankRun run = reverb_tank_run(one, 0.9f, 0.3f, c.pre_ms, c.shimmer, c.reverse);
            Noise noise;
            std::vector<float> x(LEN);
            for (std::size_t i = 0; i < LEN; ++i) x[i] = i < 2000 ? noise.next(0.5f) : 0.0f;
            x[1500] = std::nanf("");
            std::fill(x.begin() + 3000, x.begin() + 3010, 3e38f);
            std::vector<StereoSample> y(LEN);
            for (std::size_t i = 0; i < LEN; i += RUN) {
                const std::size_t n = std::min(RUN, LEN - i);
                reverb_tank_block(runs, run, std::span(x).subspan(i, n), c.frozen,
                                  std::span(y).subspan(i, n));
            }
            for (std::size_t i = 0; i < LEN; ++i) {
                const StereoSample want = reverb_tank_tick(one, run, x[i], c.frozen);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(y[i].left), std::bit_cast<std::uint32_t>(want.left))
                    << "at " << i;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(y[i].right), std::bit_cast<std::uint32_t>(want.right))
                    << "at " << i;
            }
        }
    }
}

// [SECTION] The section

Settings reverb_settings() {
    Settings s{};
    s.rev_on = true;
    s.rev_sec = 1.0f;
    s.rev_mix = 0.5f;
    s.rev_kind = 1;
    s.rev_size = 0.7f;
    s.rev_damp = 0.3f;
    s.rev_width = 1.0f;
    s.rev_lc = 20.0f;
    s.rev_hc = 20000.0f;
    return s;
}

struct SectionRun {
    std::vector<float> out;
    float peak = 0.0f, duck_db = 0.0f;
};

// `input` samples of noise, then silence, `len` samples in all.
SectionRun run_section(ReverbSection& r, const Settings& s, std::size_t input, std::size_t len,
                       float duck = 0.0f) {
    SectionRun run;
    Noise noise;
    for (std::size_t i = 0; i < len; ++i) {
        const float x = i < input ? noise.next(0.5f) : 0.0f;
        const StereoSample y = reverb_tick(r, s, {.x = x, .duck_level = duck}, run.peak, run.duck_db);
        run.out.push_back(y.left);
    }
    return run;
}

TEST(ReverbSection, RunsGiveWhatThePlainFormGives) {
    // reverb_block against its plain form, which takes every freeze step: the freeze off from the
    // start (resting), on through the end of its capture and then off (its blend still falling),
    // switched on and off, with a beat on the sidechain (of both signs), a layer, a duck and a NaN, in
    // runs of awkward lengths, in each build of the kernels.
    struct Case {
        const char* name;
        std::array<bool, 3> freeze;  // per third of the input
        bool layer;
    };
    const std::array cases{
        Case{"freeze off", {false, false, false}, false},
        Case{"freeze off, a layer", {false, false, false}, true},
        Case{"freeze on, then off", {true, true, false}, false},
        Case{"freeze off, on, off", {false, true, false}, true},
    };
    constexpr std::size_t LEN = 12000;
    Noise noise;
    std::vector<ReverbInput> in(LEN);
    for (std::size_t i = 0; i < LEN; ++i)
        in[i] = {.x = i < 2000 || (i > 5000 && i < 7500) ? noise.next(0.5f) : 0.0f,
                 .delay_send = i % 7 == 0 ? 0.1f : 0.0f,
                 .duck_level = i % 3 == 0 ? 0.5f : 0.0f,
                 .sidechain = i > 9000 && i < 9100 ? (i % 2 == 0 ? 0.8f : -0.8f) : 0.0f};
    in[5500].x = std::numeric_limits<float>::quiet_NaN();
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Settings s = reverb_settings();
            s.rev_duck = 0.5f;
            s.freeze_beat = true;
            if (c.layer)
                s.rev_layers[0] = {.on = true,
                                   .kind = 4,
                                   .level = 0.7f,
                                   .size = 0.5f,
                                   .width = 0.5f,
                                   .lc = 20.0f,
                                   .hc = 20000.0f};
            ReverbSection fast = reverb_new(RATE), plain = reverb_new(RATE);
            float fast_peak = 0.0f, fast_duck = 0.0f, plain_peak = 0.0f, plain_duck = 0.0f;
            std::vector<StereoSample> got(LEN), want(LEN);
            for (std::size_t at = 0, len = 1; at < LEN; at += len, len = len * 5 % 211 + 1) {
                const std::size_t n = std::min(len, LEN - at);
                s.freeze = c.freeze[at * 3 / LEN];
                const auto from = std::span(in).subspan(at, n);
                reverb_block(fast, s, reverb_run(fast, s), from, std::span(got).subspan(at, n), fast_peak,
                             fast_duck);
                reverb_block_reference(plain, s, reverb_run(plain, s), from, std::span(want).subspan(at, n),
                                       plain_peak, plain_duck);
                ASSERT_EQ(fast.freeze.blend, plain.freeze.blend) << at;
                ASSERT_EQ(fast.freeze.capture, plain.freeze.capture) << at;
                ASSERT_EQ(fast.freeze.voice_env, plain.freeze.voice_env) << at;
                ASSERT_EQ(fast.freeze.beat_env, plain.freeze.beat_env) << at;
                ASSERT_EQ(fast.freeze.latch, plain.freeze.latch) << at;
            }
            for (std::size_t i = 0; i < LEN; ++i) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i])) << i;
            }
            EXPECT_EQ(fast_peak, plain_peak);
            EXPECT_EQ(fast_duck, plain_duck);
        }
    }
}

TEST(ReverbSection, ChangingTheKindCutsTheTail) {
    // Two sections ringing alike, input long past so that the pre-delay and early-reflection
    // lines hold silence; one changes its kind. What it still plays is the tone filters' decay.
    ReverbSection kept = reverb_new(RATE), changed = reverb_new(RATE);
    Settings s = reverb_settings();
    run_section(kept, s, 12000, 48000);
    run_section(changed, s, 12000, 48000);
    const SectionRun ringing = run_section(kept, s, 0, 4800);
    s.rev_kind = 0;
    const SectionRun cut = run_section(changed, s, 0, 4800);
    EXPECT_GT(energy(ringing.out, 100, 4800), 1e-4);
    EXPECT_LT(energy(cut.out, 100, 4800), 1e-4 * energy(ringing.out, 100, 4800));
}

TEST(ReverbSection, FreezeHoldsTheTailAtLeastAtItsFloor) {
    // Two mixes below and at 0.4: frozen, both settle at the floor of 0.4 x rev_sec, and the
    // tail neither decays nor grows.
    std::array<double, 2> held{};
    for (const float mix : {0.1f, 0.4f}) {
        ReverbSection r = reverb_new(RATE);
        Settings s = reverb_settings();
        s.rev_mix = mix;
        s.rev_sec = 1.0f;
        s.freeze = true;
        const SectionRun run = run_section(r, s, 24000, 6 * 48000);
        const double a = energy(run.out, 2 * 48000, 3 * 48000);
        const double b = energy(run.out, 5 * 48000, 6 * 48000);
        SCOPED_TRACE(mix);
        EXPECT_GT(a, 1e-3);
        EXPECT_NEAR(b / a, 1.0, 0.05);
        held[mix < 0.2f ? 0 : 1] = b;
    }
    EXPECT_NEAR(held[0] / held[1], 1.0, 0.02);
}

TEST(ReverbSection, FreezeOnVoiceCapturesWhenTheVoiceStops) {
    // While the voice sings, the tail decays as usual; once it stops, 150 ms are captured and
    // held.
    ReverbSection frozen = reverb_new(RATE), plain = reverb_new(RATE);
    Settings s = reverb_settings();
    s.freeze = s.freeze_vocal = true;
    const SectionRun f = run_section(frozen, s, 48000, 5 * 48000);
    s.freeze = s.freeze_vocal = false;
    const SectionRun p = run_section(plain, s, 48000, 5 * 48000);
    EXPECT_NEAR(energy(f.out, 24000, 48000) / energy(p.out, 24000, 48000), 1.0, 0.05) << "singing";
    EXPECT_GT(energy(f.out, 4 * 48000, 5 * 48000), 10.0 * energy(p.out, 4 * 48000, 5 * 48000));
}

TEST(ReverbSection, SidechainBeatCapturesAgainWhileFrozen) {
    // Frozen from the start with the voice singing on: the held tail only grows when a beat on
    // the sidechain opens a new 70 ms capture, and only with the beat switch on.
    std::array<double, 2> growth{};
    for (const bool beat : {false, true}) {
        SCOPED_TRACE(beat);
        ReverbSection r = reverb_new(RATE);
        Settings s = reverb_settings();
        s.freeze = true;
        s.freeze_beat = beat;
        Noise noise;
        float peak = 0.0f, duck = 0.0f;
        std::vector<float> out;
        for (std::size_t i = 0; i < 4 * 48000; ++i) {
            const float sc = i >= 2 * 48000 && i < 2 * 48000 + 480 ? 0.8f : 0.0f;
            out.push_back(reverb_tick(r, s, {.x = noise.next(0.5f), .sidechain = sc}, peak, duck).left);
        }
        const double before = energy(out, 48000, 2 * 48000);
        EXPECT_NEAR(energy(out, 48000, 72000) / energy(out, 72000, 96000), 1.0, 0.1) << "held";
        growth[beat ? 1 : 0] = energy(out, 3 * 48000, 4 * 48000) / before;
    }
    EXPECT_NEAR(growth[0], 1.0, 0.1);
    EXPECT_GT(growth[1], 1.2);
}

TEST(ReverbSection, DuckingAndLayers) {
    struct Case {
        const char* name;
        float duck_level;
        float rev_duck;
        bool layer_on;
        float layer_level;
        double want_ratio;  // energy against the plain section's
    };
    const double duck24 = std::pow(10.0, -24.0 / 10.0);
    const std::array cases{
        Case{"duck 1 at level 1: -24 dB", 1.0f, 1.0f, false, 0.0f, duck24},
        Case{"duck 1 at level 0: nothing", 0.0f, 1.0f, false, 0.0f, 1.0},
        Case{"layer at 0.001: nothing", 0.0f, 0.0f, true, 0.001f, 1.0},
        Case{"layer off: nothing", 0.0f, 0.0f, false, 1.0f, 1.0},
    };
    ReverbSection base = reverb_new(RATE);
    const SectionRun plain = run_section(base, reverb_settings(), 9600, 24000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReverbSection r = reverb_new(RATE);
        Settings s = reverb_settings();
        s.rev_duck = c.rev_duck;
        s.rev_layers[0] = {.on = c.layer_on,
                           .kind = 4,
                           .level = c.layer_level,
                           .size = 0.5f,
                           .width = 1.0f,
                           .lc = 20.0f,
                           .hc = 20000.0f};
        const SectionRun run = run_section(r, s, 9600, 24000, c.duck_level);
        EXPECT_NEAR(energy(run.out, 0, 24000) / energy(plain.out, 0, 24000), c.want_ratio,
                    1e-4 * c.want_ratio);
        EXPECT_FLOAT_EQ(run.duck_db, 24.0f * c.rev_duck * c.duck_level);
    }
    // A layer at work adds its own tail.
    ReverbSection r = reverb_new(RATE);
    Settings s = reverb_settings();
    s.rev_layers[1] = {
        .on = true, .kind = 4, .level = 1.0f, .size = 0.9f, .width = 1.0f, .lc = 20.0f, .hc = 20000.0f};
    const SectionRun layered = run_section(r, s, 9600, 24000);
    EXPECT_GT(energy(layered.out, 0, 24000), 1.5 * energy(plain.out, 0, 24000));
}

}  // namespace
}  // namespace keld
