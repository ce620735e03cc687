// The output pass end to end: unity at neutral settings, the ceiling under heavy overload,
// recovery from a section that emits non-finite samples, and its paths for settings at rest
// against the general one.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine_test_setup.h"
#include "keld/dsp/gain.h"
#include "keld/engine/chain_frame.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/live_analysis.h"
#include "keld/stages/take/take_recorder.h"
#include "support/kernel_builds.h"
#include "support/signal_measures.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
using test_engine::wet;

std::vector<float> noise(std::size_t n, float amplitude, std::uint32_t seed = 7) {
    std::vector<float> v(n);
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = amplitude * (static_cast<float>(seed >> 8) / static_cast<float>(1 << 23) - 1.0f);
    }
    return v;
}

TEST(OutputPass, NeutralGainsAreExactlyUnity) {
    // Mode 4 has no latency: at 0 dB everywhere, with clipper and limiter idle below their knees,
    // the output is the input bit for bit.
    Settings s = wet();
    s.input_db = s.output_db = s.ceiling = s.clip_push = 0.0f;
    s.lim_on = s.clip_on = s.true_peak = true;
    s.lim_release = 50.0f;
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    const auto x = noise(4096, 0.4f);
    auto l = x, r = x;
    chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
    EXPECT_EQ(l, x);
    EXPECT_EQ(r, x);
    EXPECT_EQ(e.meters.limiter_gr, 0.0f);
    EXPECT_EQ(e.meters.clip_gr, 0.0f);
}

TEST(OutputPass, NoiseTwelveDecibelsOverFullScaleNeverPassesTheCeiling) {
    struct Case {
        std::uint64_t mode;
        bool true_peak, clip;
    };
    const std::array cases{Case{0, false, false}, Case{0, true, false},  Case{0, true, true},
                           Case{1, true, false},  Case{4, false, false}, Case{4, true, true}};
    for (const Case c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " true peak " << c.true_peak << " clip " << c.clip);
        Settings s = wet();
        s.lim_on = true;
        s.true_peak = c.true_peak;
        s.clip_on = c.clip;
        s.ceiling = -1.0f;
        s.lim_release = 80.0f;
        ChainEngine e = chain_engine_new(RATE, c.mode, 0);
        const float ceiling = db_to_gain(s.ceiling);
        float peak = 0.0f;
        for (int block = 0; block < 20; ++block) {
            auto l = noise(1024, 4.0f, 11 + block);  // +12 dB over full scale
            auto r = l;
            chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
            for (std::size_t i = 0; i < l.size(); ++i)
                peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        }
        EXPECT_LE(peak, ceiling);
        EXPECT_GT(peak, 0.95f * ceiling);
        if (c.clip) {
            EXPECT_GT(e.meters.clip_gr, 6.0f) << "the clipper takes the overload first";
        } else {
            EXPECT_GT(e.meters.limiter_gr, 6.0f);
        }
    }
}

// A stand-in for the sections: the EQ place emits NaN and infinities in the first block only.
struct Poison {
    std::size_t block = 0;
    void operator()(ChainEngine&, SectionId id, SampleRecord& r, const SectionContext& ctx) const {
        if (block != 0 || id != section::EQ) return;
        constexpr float INF = std::numeric_limits<float>::infinity();
        if (ctx.index % 50 == 3) r.left = r.right = std::numeric_limits<float>::quiet_NaN();
        if (ctx.index % 50 == 4) r.left = INF, r.right = -INF;
    }
};

TEST(OutputPass, NonFiniteSectionOutputNeverReachesTheHostAndTheChainRecovers) {
    struct Case {
        std::uint64_t mode;
        bool limiter;
    };
    for (const Case c : {Case{0, true}, Case{0, false}, Case{4, true}, Case{4, false}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " limiter " << c.limiter);
        Settings s = wet();
        s.lim_on = c.limiter;
        s.ms_side_air = 3.0f;  // a recursive unit in the output pass
        ChainEngine bad = chain_engine_new(RATE, c.mode, 0), good = chain_engine_new(RATE, c.mode, 0);
        constexpr std::size_t BLOCK = 1024;
        Poison poison;
        const Poison clean{.block = 1};
        for (poison.block = 0; poison.block < 3; ++poison.block) {
            const auto x = noise(BLOCK, 0.3f, 5 + static_cast<std::uint32_t>(poison.block));
            auto l = x, r = x, l2 = x, r2 = x;
            chain_process_with(bad, l, r, std::nullopt, s, 120.0, std::nullopt, poison);
            chain_process_with(good, l2, r2, std::nullopt, s, 120.0, std::nullopt, clean);
            for (std::size_t i = 0; i < BLOCK; ++i)
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]))
                    << "block " << poison.block << " at " << i;
            if (poison.block == 0) continue;
            // One block later the output plays the signal again, not silence and not a held fault.
            EXPECT_GT(frame::peak_of(l, BLOCK), 0.1f) << "block " << poison.block;
            if (poison.block == 2) {
                for (std::size_t i = BLOCK / 2; i < BLOCK; ++i) ASSERT_NEAR(l[i], l2[i], 0.05f) << i;
            }
        }
        EXPECT_TRUE(std::isfinite(bad.meters.momentary));
    }
}

// While its smoothed gains, its mix and its compare hold sit at their targets, the pass takes
// shortcuts: the gains four samples at a time, no loop of the units before them while only
// resting pads would run, no glide of the mix, the level match's ratio once per block, no compare
// step. A second engine in the same state but for each of those values one step short of its
// target (which it reaches in the first sample, inside the snap distance) and the live analysis on
// the output (which keeps the unit loop) takes the general path over the same block: the output,
// the meters, the envelopes and the level ratio must come out the same, bit for bit, with the
// recorder (whose output bands take the resting mix's envelopes into their loop) and without.
TEST(OutputPass, MonitorModesShapeTheStereoMix) {
    // Each mode against the stereo mix of the same engine and input, with the limiter working: the
    // monitor acts after it, so a mode gives the stereo output's pair reshaped, to the bit.
    struct Case {
        const char* name;
        std::uint64_t out_mode;
        float (*left)(float l, float r);
        float (*right)(float l, float r);
    };
    constexpr auto mid = [](float l, float r) { return (l + r) * 0.5f; };
    constexpr auto side = [](float l, float r) { return (l - r) * 0.5f; };
    constexpr auto keep_l = [](float l, float) { return l; };
    constexpr auto keep_r = [](float, float r) { return r; };
    constexpr auto silent = [](float, float) { return 0.0f; };
    const std::array cases{
        Case{"stereo", 0, keep_l, keep_r},
        Case{"mono", 1, mid, mid},
        Case{"L", 2, keep_l, silent},
        Case{"R", 3, silent, keep_r},
        Case{"M", 4, mid, mid},
        Case{"S", 5, side, side},
        Case{"unknown value", 9, keep_l, keep_r},
    };
    Settings s = wet();
    s.lim_on = true;
    s.ceiling = -1.0f;
    const auto process = [&](std::uint64_t out_mode) {
        s.out_mode = out_mode;
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        std::array<std::vector<float>, 2> out;
        for (std::uint32_t block = 0; block < 3; ++block) {
            auto l = noise(700, 2.0f, block), r = noise(700, 1.2f, block + 100);
            chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
            out[0].insert(out[0].end(), l.begin(), l.end());
            out[1].insert(out[1].end(), r.begin(), r.end());
        }
        return out;
    };
    const auto stereo = process(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = process(c.out_mode);
        std::array<std::vector<float>, 2> want = stereo;
        for (std::size_t i = 0; i < want[0].size(); ++i) {
            want[0][i] = c.left(stereo[0][i], stereo[1][i]);
            want[1][i] = c.right(stereo[0][i], stereo[1][i]);
        }
        EXPECT_EQ(test::first_difference(got[0], want[0]), std::nullopt) << "left";
        EXPECT_EQ(test::first_difference(got[1], want[1]), std::nullopt) << "right";
    }
}

TEST(OutputPass, RestingPathsGiveWhatTheGeneralPathGives) {
    struct Case {
        const char* name;
        std::uint64_t mode;
        bool clip, limiter, true_peak;
        float level, output_db, out_pan, mix;
        bool lmatch;
    };
    constexpr std::array cases{
        Case{"clipper and limiter off", 0, false, false, false, 0.3f, 0.0f, 0.0f, 1.0f, false},
        Case{"limiter at rest", 0, false, true, false, 0.3f, 0.0f, 0.0f, 1.0f, true},
        Case{"limiter working", 0, false, true, false, 4.0f, 0.0f, 0.0f, 1.0f, false},
        Case{"clipper alone working", 0, true, false, false, 2.0f, 0.0f, 0.0f, 1.0f, false},
        Case{"clipper and limiter working, true peak", 0, true, true, true, 4.0f, 0.0f, 0.0f, 1.0f, true},
        Case{"gain, pan and half mix with level match", 0, false, true, false, 0.5f, -6.0f, 0.4f, 0.5f, true},
        Case{"no output oversampling, all working", 4, true, true, false, 3.0f, 3.0f, -0.3f, 1.0f, true},
        Case{"no output oversampling, all off", 4, false, false, false, 0.3f, -2.0f, 0.7f, 0.8f, false},
    };
    constexpr std::size_t BLOCK = 1024,
                          WARM_BLOCKS = 8;  // the limiter, level match and meters with a history
    for (const InstructionSet set : test::kernel_builds())
        for (const Case& c : cases)
            for (const bool recorder : {true, false}) {
                SCOPED_TRACE(
                    fmt::format("{}, {}{}", c.name, test::build_name(set), recorder ? "" : ", no recorder"));
                const test::KernelBuild build(set);
                Settings s = wet();
                s.clip_on = c.clip;
                s.lim_on = c.limiter;
                s.true_peak = c.true_peak;
                s.ceiling = -1.0f;
                s.lim_release = 80.0f;
                s.output_db = c.output_db;
                s.out_pan = c.out_pan;
                s.mix = c.mix;
                s.lmatch = c.lmatch;
                ChainEngine rest = chain_engine_new(RATE, c.mode, 0),
                            general = chain_engine_new(RATE, c.mode, 0);
                const auto rest_take = take_recorder_new(), general_take = take_recorder_new();
                rest.take = recorder ? rest_take.get() : nullptr;
                general.take = general_take.get();
                const auto process = [&](ChainEngine& e, std::uint32_t seed) {
                    auto l = noise(BLOCK, c.level, seed), r = noise(BLOCK, 0.7f * c.level, seed + 1000);
                    chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
                    return std::array{l, r};
                };
                for (std::uint32_t block = 0; block < WARM_BLOCKS; ++block) {
                    process(rest, block);
                    process(general, block);
                }
                // At rest, as a glide that reached its target leaves them (a glide from far off can stall a
                // rounding step short of the snap distance, so the warm-up does not settle them all).
                for (OutputStage* o : {&rest.output, &general.output}) {
                    o->output_gain = db_to_gain(s.output_db);
                    o->loud_gain = o->compare_gain = 1.0f;
                    o->center.gain_l = o->center.target_l;
                    o->center.gain_r = o->center.target_r;
                    o->balance = s.out_pan;
                    o->mix_gain = s.mix;
                }
                const OutputStage& o = rest.output;
                OutputStage& g = general.output;
                for (float* v : {&g.output_gain, &g.loud_gain, &g.center.gain_l, &g.center.gain_r,
                                 &g.mix_gain, &g.compare_gain})
                    *v = std::nextafter(*v, 0.0f);
                g.balance = std::nextafter(g.balance, 1.0f);
                general_take->analysis_source.store(analysis_source::OUTPUT);

                const auto want = process(rest, WARM_BLOCKS), got = process(general, WARM_BLOCKS);
                EXPECT_EQ(test::first_difference(got[0], want[0]), std::nullopt) << "left";
                EXPECT_EQ(test::first_difference(got[1], want[1]), std::nullopt) << "right";
                EXPECT_EQ(general.meters.output_peaks, rest.meters.output_peaks);
                EXPECT_EQ(general.meters.limiter_gr, rest.meters.limiter_gr);
                EXPECT_EQ(general.meters.clip_gr, rest.meters.clip_gr);
                EXPECT_EQ(g.level_ratio, o.level_ratio);
                EXPECT_EQ(g.dry_power, o.dry_power) << "the level match";
                EXPECT_EQ(g.wet_power, o.wet_power);
                EXPECT_EQ(general.meters.lead_level, rest.meters.lead_level) << "the envelopes";
                EXPECT_EQ(general.meters.lead_presence, rest.meters.lead_presence);
                EXPECT_EQ(general.meters.output_power, rest.meters.output_power);
                EXPECT_EQ(g.lead.level, o.lead.level);
                EXPECT_EQ(g.lead.presence, o.lead.presence);
                EXPECT_EQ(g.center.power_l, o.center.power_l) << "the energies the centring reads";
                EXPECT_EQ(g.center.power_r, o.center.power_r);
                if (c.level > 1.0f) {
                    EXPECT_GT(std::max(rest.meters.limiter_gr, rest.meters.clip_gr), 1.0f)
                        << "the overload is taken";
                }
            }
}

}  // namespace
}  // namespace keld
