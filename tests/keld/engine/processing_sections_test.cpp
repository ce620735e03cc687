// Restoration, cleanup, EQ and dynamics as the chain runs them: wiring, latency, real time and reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_frame.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/sample_record.h"
#include "keld/engine/section_dispatch.h"
#include "support/alloc_counter.h"
#include "support/kernel_builds.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

std::vector<float> noise(std::size_t n, std::uint32_t seed = 1) {
    std::vector<float> v(n);
    for (float& s : v) s = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / (1 << 24) - 0.5f;
    return v;
}

// Every unit of the three sections at work.
Settings busy_settings() {
    Settings s{};
    s.mic_on = true;
    s.mic_from = 1;  // USB condenser
    s.mic_to = 3;    // U47-style, with tube warmth
    s.mic_amt = 0.8f;
    s.mic_dist = 10.0f;
    s.clean_on = true;
    s.hpf = 80.0f;
    s.dehum = 50.0f;
    s.plosive = s.declick = s.breath = s.leveler = 0.5f;
    s.lev_target = -18.0f;
    s.gate_db = -50.0f;
    s.gate_range = 20.0f;
    s.gate_release = 100.0f;
    s.clean_mix = 1.0f;
    s.eq_on = true;
    s.eq_mix = 1.0f;
    for (std::size_t b = 0; b < 12; ++b)
        s.eq[b] = {.on = true,
                   .kind = b % 3,
                   .freq = 100.0f * static_cast<float>(b + 1),
                   .gain = 3.0f,
                   .q = 1.0f,
                   .dyn_on = b % 2 == 0,
                   .dyn_thr = -30.0f,
                   .dyn_range = -6.0f};
    s.dyn_on = s.comp2_on = s.mb_on = s.sm_on = s.ds_on = s.ds_smart = true;
    s.comp_thresh = s.comp2_thresh = -24.0f;
    s.comp_ratio = s.comp2_ratio = 3.0f;
    s.comp_attack = s.comp2_attack = 5.0f;
    s.comp_release = s.comp2_release = 80.0f;
    s.comp_kind = 1;
    s.comp2_kind = 4;
    s.comp_mix = s.ds_mix = 1.0f;
    s.mb = {MbBand{-20.0f, 3.0f, 1.0f}, MbBand{-20.0f, 3.0f, -1.0f}, MbBand{-20.0f, 3.0f, 2.0f}};
    s.mb_xlo = 200.0f;
    s.mb_xhi = 3000.0f;
    s.mb_attack = 10.0f;
    s.mb_release = 100.0f;
    s.mb_up = 0.5f;
    s.mb_depth = 1.0f;
    s.sm = {.amount = 0.7f, .mode = 1, .regions = {1.0f, 1.0f, 1.0f}, .xlo = 300.0f, .xhi = 3000.0f};
    s.deess = 0.7f;
    s.ds_freq = 6000.0f;
    s.restore = {.noise = true, .noise_amt = 0.5f, .room = true, .room_amt = 0.5f, .room_size = 1.0f};
    return s;
}

std::vector<float> sine(std::size_t n, float hz, float amp) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amp * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / RATE);
    return v;
}

// The chain's wet output (mix 1) of a mono input, in 512-sample blocks.
std::vector<float> run_chain(ChainEngine& e, const Settings& s, const std::vector<float>& in) {
    std::vector<float> out;
    std::vector<float> l(512), r(512);
    for (std::size_t at = 0; at < in.size(); at += 512) {
        const std::size_t n = std::min<std::size_t>(512, in.size() - at);
        l.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                 in.begin() + static_cast<std::ptrdiff_t>(at + n));
        r = l;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

TEST(ProcessingSections, SteadyBlocksAllocateNothingAndStayFinite) {
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        Settings s = busy_settings();
        s.eq_linear = linear;
        const auto in = noise(512 * 40);
        std::vector<float> l(512), r(512);
        for (std::size_t b = 0; b < 40; ++b) {
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(512 * b), 512, l.begin());
            r = l;
            const test::AllocationCounter count;
            chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
            ASSERT_EQ(count.count(), 0u) << "block " << b;
            for (float x : l) ASSERT_TRUE(std::isfinite(x));
        }
        EXPECT_GT(e.dynamics.meters.comp1_held, 0.0f);
        EXPECT_EQ(e.eq.linear_on, linear);
    }
}

TEST(ProcessingSections, LinearPhaseEqDelaysTheChainBy3072OnlyWhereTheModeAllowsIt) {
    // An impulse through the chain with the linear-phase switch off and on: the same impulse,
    // 3072 samples later in the modes that allow latency, at the same place in the others.
    const auto impulse_at = [](std::uint64_t mode, bool linear) {
        Settings s{};
        s.eq_on = true;
        s.eq_linear = linear;
        s.eq_mix = 1.0f;
        ChainEngine e = chain_engine_new(RATE, mode, 0);
        std::vector<float> l(8192, 0.0f);
        l[10] = 0.5f;
        std::vector<float> r = l;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        EXPECT_EQ(l, r);
        std::size_t at = 0;
        for (std::size_t i = 0; i < l.size(); ++i)
            if (std::fabs(l[i]) > std::fabs(l[at])) at = i;
        return std::pair{at, l[at]};
    };
    for (const std::uint64_t mode : {0u, 3u}) {
        SCOPED_TRACE(mode);
        const auto [plain_at, plain] = impulse_at(mode, false);
        const auto [linear_at, linear] = impulse_at(mode, true);
        EXPECT_EQ(linear_at - plain_at, mode < 3 ? 3072u : 0u);
        EXPECT_NEAR(linear, plain, 1e-4f);
    }
}

TEST(ProcessingSections, LinearPhaseEqIsPlacedAgainstItsDelayedInput) {
    // Bands off: the section's output is its input 3072 samples late, so panning or narrowing what
    // it changed must leave nothing else, in particular no copy of the undelayed input.
    struct Case {
        const char* name;
        float pan, width;
    };
    constexpr std::array cases{Case{"pan", 0.5f, 1.0f}, Case{"width", 0.0f, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s{};
        s.mix = 1.0f;
        s.eq_on = s.eq_linear = true;
        s.eq_mix = 1.0f;
        s.sec_pan[section::EQ] = c.pan;
        s.sec_width[section::EQ] = c.width;
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        std::vector<float> in(12288, 0.0f);
        in[4000] = 0.5f;
        const auto out = run_chain(e, s, in);
        float early = 0.0f, late = 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            float& peak = i < 7000 ? early : late;  // the delayed impulse arrives at 7072 and after
            peak = std::max(peak, std::fabs(out[i]));
        }
        EXPECT_LT(early, 1e-6f);
        EXPECT_GT(late, 0.2f);
    }
}

TEST(ProcessingSections, EqInputReachesTheRecorderOrTheCopysHistoryRing) {
    Settings s{};
    s.eq_on = true;
    const auto in = noise(1500, 3);
    ChainEngine main = chain_engine_new(RATE, 0, 0);
    const auto take = take_recorder_new();
    main.take = take.get();
    run_chain(main, s, in);
    ChainEngine copy = chain_engine_new(RATE, 4, 1);
    copy.history_handle = pitch_history_new();
    run_chain(copy, s, in);
    ASSERT_EQ(take->eq_ring_pos.load(), in.size());
    ASSERT_EQ(copy.history_handle->ring_writes.load(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(take->eq_ring[i].load(), in[i]) << i;
        ASSERT_EQ(copy.history_handle->ring[i].load(), in[i]) << i;
    }
}

TEST(ProcessingSections, OversampledToneAndFxArePlacedAgainstTheirDelayedInput) {
    // Fully dry, an oversampled section outputs its input a few samples late: its placement has
    // nothing of its own to pan or narrow, so the chain must sound as with neutral placement.
    struct Case {
        const char* name;
        SectionId id;
    };
    constexpr std::array cases{Case{"tone", section::TONE}, Case{"FX", section::FX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s{};
        s.mix = 1.0f;
        s.tone_on = c.id == section::TONE;
        s.os_tone = 2;
        s.drive = 0.5f;
        s.fx_on = c.id == section::FX;
        s.os_fx = 2;
        s.dist_mix = s.dist_drive = 0.5f;
        s.tone_mix = s.fx_mix = 0.0f;
        const std::vector<float> in = noise(4096, 3);
        ChainEngine neutral_engine = chain_engine_new(RATE, 0, 0);
        const auto neutral = run_chain(neutral_engine, s, in);
        s.sec_pan[c.id] = 0.7f;
        s.sec_width[c.id] = 0.2f;
        ChainEngine placed_engine = chain_engine_new(RATE, 0, 0);
        const auto placed = run_chain(placed_engine, s, in);
        float worst = 0.0f;
        for (std::size_t i = 0; i < in.size(); ++i)
            worst = std::max(worst, std::fabs(placed[i] - neutral[i]));
        EXPECT_LT(worst, 1e-5f);
    }
}

TEST(ProcessingSections, SectionsSwitchedOffRunAsTheyDoSampleBySample) {
    // Switched off, tone and FX only delay their input pairs by their latency, the rack passes
    // its pair (a mono record's left on both sides) while its beat position moves on, and the mono
    // sections take each record's mid and side and give them back: over runs of uneven length that
    // must give what the section gives one record at a time, bit for bit, on mono and stereo
    // records alike, with a NaN, which an off section passes on as it is.
    struct Case {
        const char* name;
        SectionId id;
        std::uint8_t os;  // 2x: 16 samples of latency, 4x: 24
    };
    constexpr std::array cases{Case{"tone, 2x", section::TONE, 2}, Case{"tone, 4x", section::TONE, 3},
                               Case{"FX, 2x", section::FX, 2},     Case{"FX, 4x", section::FX, 3},
                               Case{"rack", section::RACK, 0},     Case{"cleanup", section::CLEANUP, 0},
                               Case{"EQ", section::EQ, 0},         Case{"dynamics", section::DYNAMICS, 0}};
    constexpr std::size_t N = 1500;
    constexpr std::array<std::size_t, 8> cuts{0, 1, 17, 300, 410, 555, 1024, N};
    const std::vector<float> a = noise(N, 5), b = noise(N, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s{};
        s.os_tone = s.os_fx = c.os;
        std::vector<SampleRecord> one(N), runs(N);
        for (std::size_t i = 0; i < N; ++i) {
            SampleRecord& r = one[i];
            r.stereo = (i / 200) % 2 == 1;
            r.left = i == 400 ? std::numeric_limits<float>::quiet_NaN() : a[i];
            // Every third mono record's right differs from its left, which alone is its signal.
            r.right = r.stereo || i % 3 == 0 ? b[i] : r.left;
        }
        runs = one;
        std::vector<StereoSample> one_dry(N), runs_dry(N);
        const std::vector<float> side(N, 0.0f);
        ChainEngine by_record = chain_engine_new(RATE, 0, 0), by_run = chain_engine_new(RATE, 0, 0);
        SectionContext ctx{.settings = s, .playing = true};  // the rack's beat position moves
        each_record(
            by_record, {.records = one, .dry = one_dry, .sidechain = side}, ctx,
            [&](SampleRecord& r, const SectionContext& at) { dispatch_section(by_record, c.id, r, at); });
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const std::size_t from = cuts[k], n = cuts[k + 1] - from;
            dispatch_run(by_run, c.id,
                         {.records = std::span(runs).subspan(from, n),
                          .dry = std::span(runs_dry).subspan(from, n),
                          .first = from,
                          .sidechain = side},
                         ctx);
        }
        const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
        for (std::size_t i = 0; i < N; ++i) {
            ASSERT_EQ(bits(runs[i].left), bits(one[i].left)) << i;
            ASSERT_EQ(bits(runs[i].right), bits(one[i].right)) << i;
            ASSERT_EQ(runs[i].stereo, one[i].stereo) << i;
            ASSERT_EQ(bits(runs_dry[i].left), bits(one_dry[i].left)) << i;
            ASSERT_EQ(bits(runs_dry[i].right), bits(one_dry[i].right)) << i;
        }
        for (const std::size_t at : {frame_at::TONE_IN, frame_at::TONE_OUT, frame_at::FX_OUT})
            EXPECT_EQ(bits(by_run.peak_frame[at]), bits(by_record.peak_frame[at])) << at;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(by_run.rack.position),
                  std::bit_cast<std::uint64_t>(by_record.rack.position));
    }
}

TEST(ProcessingSections, ToneAndFxSwitchedOffGiveBackTheirInputDelayedBitForBit) {
    // Switched off, tone and FX change nothing in the signal: each record leaves with the pair that
    // entered its latency earlier (a mono record's left on both sides), with no mid/side rounding,
    // one record at a time and over uneven runs alike, a NaN and an infinity as they are. Their mid
    // and side rings still hold what their ticks would have pushed, which is what they read as they
    // switch on.
    struct Case {
        const char* name;
        SectionId id;
        std::uint8_t os;
        std::uint64_t mode;  // 3: zero latency
        std::uint64_t latency;
    };
    constexpr std::array cases{Case{"tone, 2x", section::TONE, 2, 0, 16},
                               Case{"tone, 4x", section::TONE, 3, 0, 24},
                               Case{"tone, no latency", section::TONE, 2, 3, 0},
                               Case{"FX, 2x", section::FX, 2, 0, 16},
                               Case{"FX, 4x", section::FX, 3, 0, 24},
                               Case{"FX, no latency", section::FX, 2, 3, 0}};
    constexpr std::size_t N = 1500;
    constexpr std::array<std::size_t, 8> cuts{0, 1, 9, 300, 410, 555, 1024, N};
    const std::vector<float> a = noise(N, 7), b = noise(N, 8);
    std::vector<SampleRecord> input(N);
    for (std::size_t i = 0; i < N; ++i) {
        SampleRecord& r = input[i];
        r.stereo = (i / 100) % 2 == 1;
        r.left = a[i];
        r.right = r.stereo ? b[i] : -1.0f;  // a mono record's right lane carries nothing
    }
    input[250].left = std::numeric_limits<float>::quiet_NaN();   // mono
    input[1220].right = std::numeric_limits<float>::infinity();  // stereo
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s{};
        s.os_tone = s.os_fx = c.os;
        const std::vector<float> side(N, 0.0f);
        // Record by record, then in runs in each build of the kernels.
        std::vector<std::optional<InstructionSet>> ways{std::nullopt};
        for (const InstructionSet set : test::kernel_builds()) ways.emplace_back(set);
        for (const std::optional<InstructionSet> way : ways) {
            const bool by_run = way.has_value();
            SCOPED_TRACE(by_run ? test::build_name(*way) : "records");
            const test::KernelBuild build(way.value_or(InstructionSet::BASELINE));
            ChainEngine e = chain_engine_new(RATE, c.mode, 0);
            std::vector<SampleRecord> out = input;
            std::vector<StereoSample> dry(N);
            SectionContext ctx{.settings = s};
            if (by_run) {
                for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                    const RecordRun run{.records = std::span(out).subspan(cuts[k], cuts[k + 1] - cuts[k]),
                                        .dry = std::span(dry).subspan(cuts[k], cuts[k + 1] - cuts[k]),
                                        .first = cuts[k],
                                        .sidechain = side};
                    e.run_stats.reset();
                    dispatch_run(e, c.id, run, ctx);
                    // The peak and sums it took on its way are what the common step's walk finds.
                    ASSERT_TRUE(e.run_stats.has_value());
                    const RunStats walked = frame::run_stats_of(run);
                    ASSERT_EQ(bits(e.run_stats->peak), bits(walked.peak)) << cuts[k];
                    ASSERT_EQ(bits(e.run_stats->in), bits(walked.in)) << cuts[k];
                    ASSERT_EQ(bits(e.run_stats->change), bits(walked.change)) << cuts[k];
                }
            } else {
                each_record(
                    e, {.records = out, .dry = dry, .sidechain = side}, ctx,
                    [&](SampleRecord& r, const SectionContext& at) { dispatch_section(e, c.id, r, at); });
            }
            ASSERT_EQ(c.id == section::TONE ? tone_latency(e.tone) : fx_latency(e.fx), c.latency);
            for (std::size_t i = 0; i < N; ++i) {
                StereoSample want{};
                if (i >= c.latency) {
                    const SampleRecord& in = input[i - c.latency];
                    want = {in.left, in.stereo ? in.right : in.left};
                }
                ASSERT_EQ(bits(out[i].left), bits(want.left)) << i;
                ASSERT_EQ(bits(out[i].right), bits(want.right)) << i;
                // A record is stereo once its pair may differ: a NaN pair does.
                ASSERT_EQ(out[i].stereo, input[i].stereo || want.left != want.right) << i;
                // Mixed against its delayed input, the section adds nothing of its own.
                if (c.latency > 0) {
                    ASSERT_EQ(bits(dry[i].right), bits(want.right)) << i;
                }
            }
            const DelayRing& mids = c.id == section::TONE ? e.tone.dry : e.fx.dry;
            const DelayRing& sides = c.id == section::TONE ? e.tone.side : e.fx.side;
            for (std::uint64_t d = 1; d <= 32; ++d) {
                const SampleRecord& in = input[N - d];
                const float mid = in.stereo ? (in.left + in.right) * 0.5f : in.left;
                const float side_of = in.stereo ? (in.left - in.right) * 0.5f : 0.0f;
                ASSERT_EQ(bits(delay_ring_at(mids, d)), bits(mid)) << d;
                ASSERT_EQ(bits(delay_ring_at(sides, d)), bits(std::isfinite(side_of) ? side_of : 0.0f)) << d;
            }
        }
    }
}

TEST(ProcessingSections, ToneAndFxSwitchedOnAfterOffBlocksRunAsTheyDoSampleBySample) {
    // Off over uneven runs, a section only delays its input and keeps its rings as its ticks would;
    // switched on in the next block it must read from them what it would have read one record at a
    // time: both blocks give what the plain form gives, bit for bit, in each build of the kernels.
    struct Case {
        const char* name;
        SectionId id;
        std::uint8_t os;  // 2x: 16 samples of latency, 4x: 24
    };
    constexpr std::array cases{Case{"tone, 2x", section::TONE, 2}, Case{"tone, 4x", section::TONE, 3},
                               Case{"FX, 2x", section::FX, 2}, Case{"FX, 4x", section::FX, 3}};
    constexpr std::size_t N = 700;  // a block off, then one on
    constexpr std::array<std::size_t, 6> cuts{0, 5, 19, 300, 433, N};
    const std::vector<float> a = noise(2 * N, 9), b = noise(2 * N, 10);
    std::vector<SampleRecord> input(2 * N);
    for (std::size_t i = 0; i < input.size(); ++i) {
        SampleRecord& r = input[i];
        r.stereo = (i / 150) % 2 == 1;
        r.left = a[i];
        r.right = r.stereo ? b[i] : 0.25f;  // a mono record's right lane carries nothing
    }
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    const std::vector<float> side(N, 0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings off{};
        off.os_tone = off.os_fx = c.os;
        Settings on = off;
        on.tone_on = c.id == section::TONE;
        on.drive = 0.4f;
        on.tone_mix = 1.0f;
        on.fx_on = c.id == section::FX;
        on.dist_mix = on.dist_drive = 0.5f;
        on.fx_mix = 1.0f;
        // The plain form, record by record, then runs in each build of the kernels.
        std::vector<std::optional<InstructionSet>> ways{std::nullopt};
        for (const InstructionSet set : test::kernel_builds()) ways.emplace_back(set);
        std::vector<SampleRecord> want;
        std::vector<StereoSample> want_dry;
        for (const std::optional<InstructionSet> way : ways) {
            SCOPED_TRACE(way ? test::build_name(*way) : "records");
            const test::KernelBuild build(way.value_or(InstructionSet::BASELINE));
            ChainEngine e = chain_engine_new(RATE, 0, 0);
            std::vector<SampleRecord> out = input;
            std::vector<StereoSample> dry(out.size());
            for (std::size_t block = 0; block < 2; ++block) {
                SectionContext ctx{.settings = block == 0 ? off : on};
                const auto records = std::span(out).subspan(block * N, N);
                const auto pairs = std::span(dry).subspan(block * N, N);
                if (!way) {
                    each_record(
                        e, {.records = records, .dry = pairs, .sidechain = side}, ctx,
                        [&](SampleRecord& r, const SectionContext& at) { dispatch_section(e, c.id, r, at); });
                    continue;
                }
                for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                    const std::size_t from = cuts[k], n = cuts[k + 1] - from;
                    dispatch_run(e, c.id,
                                 {.records = records.subspan(from, n),
                                  .dry = pairs.subspan(from, n),
                                  .first = from,
                                  .sidechain = side},
                                 ctx);
                }
            }
            if (!way) {
                want = out;
                want_dry = dry;
                continue;
            }
            for (std::size_t i = 0; i < out.size(); ++i) {
                ASSERT_EQ(bits(out[i].left), bits(want[i].left)) << i;
                ASSERT_EQ(bits(out[i].right), bits(want[i].right)) << i;
                ASSERT_EQ(out[i].stereo, want[i].stereo) << i;
                ASSERT_EQ(bits(dry[i].left), bits(want_dry[i].left)) << i;
                ASSERT_EQ(bits(dry[i].right), bits(want_dry[i].right)) << i;
            }
        }
        // The second block worked: the section is on, not passing its input through.
        EXPECT_NE(bits(want[2 * N - 1].left), bits(input[2 * N - 1 - (c.os == 3 ? 24 : 16)].left));
    }
}

TEST(ProcessingSections, ResetSoundsLikeANewEngineWithoutAllocating) {
    const Settings s = busy_settings();
    const auto in = noise(6000, 5);
    ChainEngine used = chain_engine_new(RATE, 0, 0);
    auto l = noise(6000, 9), r = l;
    chain_process(used, l, r, std::nullopt, s, 120.0, std::nullopt);
    {
        const test::AllocationCounter count;
        chain_engine_reset(used);
        EXPECT_EQ(count.count(), 0u);
    }
    ChainEngine fresh = chain_engine_new(RATE, 0, 0);
    auto ul = in, ur = in, fl = in, fr = in;
    chain_process(used, ul, ur, std::nullopt, s, 120.0, std::nullopt);
    chain_process(fresh, fl, fr, std::nullopt, s, 120.0, std::nullopt);
    EXPECT_EQ(ul, fl);
    EXPECT_EQ(ur, fr);
}

TEST(ProcessingSections, MicrophoneModelColoursTheInputAndIdentityPassesIt) {
    const auto in = sine(9600, 5000.0f, 0.25f);
    const auto level = [](const std::vector<float>& v) {
        double sum = 0.0;
        for (std::size_t i = v.size() / 2; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
        return 10.0 * std::log10(sum / static_cast<double>(v.size() / 2));
    };
    Settings s{};
    s.mix = 1.0f;
    ChainEngine off_engine = chain_engine_new(RATE, 0, 0);
    const auto off = run_chain(off_engine, s, in);

    // "Not sure / flat" to "None" with no distance: the same samples.
    s.mic_on = true;
    s.mic_amt = 1.0f;
    ChainEngine identity_engine = chain_engine_new(RATE, 0, 0);
    EXPECT_EQ(run_chain(identity_engine, s, in), off);

    // From a USB condenser (+4 dB near 5 kHz) to "None": the bump is taken out.
    s.mic_from = 1;
    ChainEngine usb_engine = chain_engine_new(RATE, 0, 0);
    EXPECT_NEAR(level(run_chain(usb_engine, s, in)) - level(off), -4.0, 1.0);
}

TEST(ProcessingSections, RestorationAddsOneFrameMinusOneWhereTheModeAllowsIt) {
    struct Case {
        float rate;
        std::uint64_t mode;
        RestoreSettings restore;
        std::uint32_t added;
    };
    const std::array cases{
        Case{48000.0f, 0, {.noise = true}, 1023},
        Case{48000.0f, 1, {.room = true, .fast = true}, 511},
        Case{96000.0f, 0, {.noise = true, .room = true}, 2047},
        Case{192000.0f, 2, {.room = true}, 4095},
        Case{48000.0f, 0, {.noise_amt = 1.0f, .room_amt = 1.0f, .fast = true, .listen = true}, 0},
        Case{48000.0f, 3, {.noise = true}, 0},  // the tracking modes pause it
        Case{48000.0f, 4, {.room = true}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, mode " << c.mode << ", added " << c.added);
        ChainEngine off = chain_engine_new(c.rate, c.mode, 0);
        ChainEngine on = chain_engine_new(c.rate, c.mode, 0);
        Settings s{};
        s.mix = 1.0f;
        std::vector<float> l(256, 0.1f), r = l;
        chain_process(off, l, r, std::nullopt, s, 120.0, std::nullopt);
        s.restore = c.restore;
        chain_process(on, l, r, std::nullopt, s, 120.0, std::nullopt);
        EXPECT_EQ(on.restore_latency, c.added);
        EXPECT_EQ(chain_latency(on) - chain_latency(off), c.added);
    }
}

TEST(ProcessingSections, RestorationWorksOnTheInputAndListensToWhatItTakes) {
    // A steady tone under the room remover at amount 0 keeps every gain at 1: the chain plays the
    // tone 1023 samples later than without restoration, and listening hears about nothing.
    const auto in = sine(48000, 1000.0f, 0.25f);
    Settings s{};
    s.mix = 1.0f;
    ChainEngine plain = chain_engine_new(RATE, 0, 0);
    const auto reference = run_chain(plain, s, in);
    for (const bool listen : {false, true}) {
        SCOPED_TRACE(listen);
        s.restore = {.room = true, .room_amt = 0.0f, .room_size = 0.5f, .listen = listen};
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        const auto out = run_chain(e, s, in);
        float worst = 0.0f;
        for (std::size_t i = 24000; i < in.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - (listen ? 0.0f : reference[i - 1023])));
        EXPECT_LT(worst, 1e-3f);
    }
    // Switched off, the stage drops its latency and the voice passes it untouched.
    ChainEngine again = chain_engine_new(RATE, 0, 0);
    s.restore = {.noise = true, .noise_amt = 1.0f};
    run_chain(again, s, in);
    s.restore.noise = false;
    const auto after = run_chain(again, s, in);
    EXPECT_EQ(again.restore_latency, 0u);
    float worst = 0.0f;
    // The reference began from silence: compare past the chain's own latency.
    for (std::size_t i = 2048; i < in.size(); ++i)
        worst = std::max(worst, std::fabs(after[i] - reference[i]));
    EXPECT_LT(worst, 1e-6f);
}

}  // namespace
}  // namespace keld
