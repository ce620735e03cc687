#include "keld/engine/chain_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine_test_setup.h"
#include "keld/dsp/gain.h"
#include "keld/engine/chain_frame.h"
#include "keld/engine/input_stage.h"
#include "keld/engine/section_copies.h"
#include "keld/engine/section_dispatch.h"
#include "keld/engine/segments.h"
#include "keld/stages/take/take_recorder.h"
#include "support/alloc_counter.h"
#include "support/kernel_builds.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
using test_engine::wet;

// Stands in for the sections: records every call and can add to the signal.
struct Recorder {
    struct Call {
        SectionId id;
        std::size_t index;
        double beat;
    };
    std::vector<Call> calls;
    SectionId add_at = 0xFF;  // section that adds `add` to both channels
    float add = 0.0f;
    void operator()(ChainEngine&, SectionId id, SampleRecord& r, const SectionContext& ctx) {
        calls.push_back({id, ctx.index, r.beat});
        if (id == add_at) r.left += add, r.right += add;
    }
};

std::vector<float> ramp(std::size_t n, float scale = 0.001f) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = scale * static_cast<float>(i % 500);
    return v;
}

TEST(ChainProcess, LongBlocksRunAsChunksWithAdvancedPositions) {
    struct Case {
        std::size_t n;
        std::vector<std::size_t> chunks;
    };
    const std::vector<Case> cases{{5000, {2048, 2048, 904}}, {2048, {2048}}, {1, {1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        ChainEngine e = chain_engine_new(RATE, 1, 0);
        auto l = ramp(c.n), r = ramp(c.n);
        Recorder rec;
        const double tempo = 120.0, position = 8.0;
        chain_process_with(e, l, r, std::nullopt, Settings{}, tempo, position, rec);
        // The first position (cleanup) sees every sample once per chunk, indices restarting at 0.
        std::vector<std::size_t> chunks;
        std::vector<double> starts;
        for (const auto& call : rec.calls) {
            if (call.id != section::CLEANUP) continue;
            if (call.index == 0) chunks.push_back(0), starts.push_back(call.beat);
            ++chunks.back();
        }
        EXPECT_EQ(chunks, c.chunks);
        double start = 0;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            EXPECT_DOUBLE_EQ(starts[k], position + start * tempo / 60.0 / RATE) << "chunk " << k;
            start += static_cast<double>(chunks[k]);
        }
        EXPECT_EQ(e.block_counter, c.chunks.size());
    }
}

TEST(ChainProcess, RunsSectionsInStoredOrder) {
    ChainEngine e = chain_engine_new(RATE, 1, 0);
    Settings s;
    s.order = {10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0};
    std::vector<float> l(1, 0.5f), r(1, 0.5f);
    Recorder rec;
    chain_process_with(e, l, r, std::nullopt, s, 120.0, std::nullopt, rec);
    ASSERT_EQ(rec.calls.size(), 13u);
    for (std::size_t k = 0; k < 13; ++k) EXPECT_EQ(rec.calls[k].id, s.order[k]) << k;
}

TEST(Segments, CopyTapsCutTheOrder) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    const Settings s;
    auto bounds = [&] {
        const Segments seg = chain_segments(e, chain_positions(e, s));
        return std::vector<int>(seg.bounds.begin(), seg.bounds.begin() + seg.count + 1);
    };
    EXPECT_EQ(bounds(), (std::vector<int>{0, 13}));
    e.copy_anchor[0][0] = section::EQ;  // a tap but no settings: the copy is off
    EXPECT_EQ(bounds(), (std::vector<int>{0, 13}));
    e.copy_settings[0] = Settings{};
    EXPECT_EQ(bounds(), (std::vector<int>{0, 2, 13}));
    e.copy_settings[2] = Settings{};
    e.copy_anchor[2] = {TAP_BEFORE_FIRST, section::EQ, section::IMAGER, TAP_AFTER_LAST,
                        section::HARMONY, TAP_OFF,     section::TONE};
    EXPECT_EQ(bounds(), (std::vector<int>{0, 0, 2, 6, 13, 13}));
}

TEST(Segments, CopyEngineRunsOnlyItsSwitchedOnCopyableSections) {
    ChainEngine copy = chain_engine_new(RATE, 4, 1);
    Settings s;
    s.clean_on = s.img_on = true;  // not copyable
    EXPECT_EQ(chain_positions(copy, s).count, 0u);
    s.rev_on = s.tone_on = true;
    s.sm_on = true;  // dynamics counts any of its units
    const PositionList p = chain_positions(copy, s);
    EXPECT_EQ(std::vector<int>(p.view().begin(), p.view().end()), (std::vector<int>{2, 4, 9}));
    const Segments seg = chain_segments(copy, p);
    EXPECT_EQ(seg.count, 1u);
}

TEST(ChainProcess, SegmentsEachCompleteTheChunkBeforeTheNext) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    e.copy_settings[1] = Settings{};
    e.copy_anchor[1][0] = section::EQ;
    auto l = ramp(300), r = ramp(300);
    Recorder rec;
    chain_process_with(e, l, r, std::nullopt, Settings{}, 120.0, 0.0, rec);
    ASSERT_EQ(rec.calls.size(), 300u * 13);
    for (std::size_t k = 0; k < 600; ++k) EXPECT_LE(rec.calls[k].id, section::EQ) << k;
    EXPECT_EQ(rec.calls[600].id, section::DYNAMICS);
    EXPECT_EQ(rec.calls[600].index, 0u);
    // The record crosses the boundary intact: sample 1 has the same beat in both segments.
    const auto beat_of = [&](SectionId id, std::size_t index) {
        const auto at =
            std::ranges::find_if(rec.calls, [&](const auto& c) { return c.id == id && c.index == index; });
        return at == rec.calls.end() ? -1.0 : at->beat;
    };
    EXPECT_GT(beat_of(section::CLEANUP, 1), 0.0);
    EXPECT_DOUBLE_EQ(beat_of(section::DYNAMICS, 1), beat_of(section::CLEANUP, 1));
}

// Positions run one after another over the chunk unless a section would then meet another's value
// from the wrong sample; either way each sample comes out the same, bit for bit, with the same
// frame values, also where the frame history stages a frame inside a chunk.
TEST(ChainProcess, SectionBySectionGivesWhatSampleBySampleGives) {
    const auto take_a = take_recorder_new(), take_b = take_recorder_new();
    ChainEngine a = chain_engine_new(RATE, 0, 0), b = chain_engine_new(RATE, 0, 0);
    a.take = take_a.get();
    b.take = take_b.get();
    Settings s = wet();
    s.clean_on = s.eq_on = s.dyn_on = s.ds_on = s.tone_on = s.fx_on = s.rack_on = s.img_on = true;
    s.space_on = s.dly_on = s.rev_on = s.lim_on = s.true_peak = s.tune.enabled = true;
    Settings by_sample = s;
    // Capturing runs the positions sample by sample; without a transport it records nothing.
    by_sample.capture_on = true;
    std::vector<float> la(3000), ra(3000), lb(3000), rb(3000);
    constexpr std::array sizes{512, 100, 3000, 1, 777};
    std::size_t t = 0;
    test::AllocationCounter counter;
    for (int block = 0; block < 40; ++block) {
        const std::size_t n = sizes[block % sizes.size()];
        // An input gain that glides to -6 dB and back, each time coming to rest a rounding step short.
        s.input_db = by_sample.input_db = block < 20 ? -6.0f : 0.0f;
        for (std::size_t i = 0; i < n; ++i, ++t) {
            la[i] = lb[i] = 0.3f * std::sin(0.0288f * static_cast<float>(t));  // 220 Hz
            ra[i] = rb[i] = 0.8f * la[i];
        }
        const std::span<float> l1(la.data(), n), r1(ra.data(), n), l2(lb.data(), n), r2(rb.data(), n);
        chain_process(a, l1, r1, std::nullopt, s, 120.0, std::nullopt);
        chain_process(b, l2, r2, std::nullopt, by_sample, 120.0, std::nullopt);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(la[i], lb[i]) << "block " << block << ", sample " << i;
            ASSERT_EQ(ra[i], rb[i]) << "block " << block << ", sample " << i;
        }
        for (std::size_t k = 0; k < a.peak_frame.size(); ++k)
            ASSERT_EQ(a.peak_frame[k], b.peak_frame[k]) << "block " << block << ", frame value " << k;
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(take_a->history_frames.load(), 0u);
    EXPECT_EQ(take_a->history_frames.load(), take_b->history_frames.load());
    // So do the frames the history staged inside the chunks (NaN where none was written).
    for (std::size_t k = 0; k < take_a->history.size(); ++k)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(take_a->history[k].load()),
                  std::bit_cast<std::uint32_t>(take_b->history[k].load()))
            << "history value " << k;
}

TEST(InputStage, GainOfARunFollowsTheGlideSampleBySample) {
    // To -6 dB and back to unity: each glide comes to rest a rounding step short of its target, from
    // where a run scales by the resting gain.
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    Settings s;
    const std::vector<float> ones(3001, 1.0f);  // slices of 256 and a tail shorter than four
    std::vector<StereoSample> out(ones.size());
    float want = e.input_gain;
    for (int block = 0; block < 16; ++block) {
        s.input_db = block < 8 ? -6.0f : 0.0f;
        const InputBlock b = input_block(e, s);
        input_stage_run(e, s, b, ones, ones, std::nullopt, out);
        for (std::size_t i = 0; i < ones.size(); ++i) {
            glide(want, b.gain_target, b.gain_coef);
            ASSERT_EQ(out[i].left, want) << "block " << block << ", sample " << i;
            ASSERT_EQ(out[i].right, want) << "block " << block << ", sample " << i;
        }
        EXPECT_EQ(e.input_gain, want) << "block " << block;
    }
}

TEST(InputStage, GridStepsOfARunAreWhatEachSampleGives) {
    // Tempos and positions where the step stands still, crosses 0, reaches its clamp at 65535 or
    // moves every sample, a falling beat, and beats that are infinite or NaN, over runs from one
    // sample to a whole chunk: each step as the sample's own beat gives it.
    struct Case {
        const char* name;
        double tempo, position, delay_samples;
    };
    constexpr double INF = std::numeric_limits<double>::infinity();
    const std::array cases{Case{"120 BPM from 0", 120.0, 0.0, 0.0},
                           Case{"crossing 0", 120.0, -0.02, 0.0},
                           Case{"delayed by 3072 samples", 93.7, 13.37, 3072.0},
                           Case{"reaching the clamp", 120.0, 4095.9, 0.0},
                           Case{"standing still", 0.0, 5.0, 16.0},
                           Case{"falling", -120.0, 0.05, 0.0},
                           Case{"a step every sample", 2.0e7, 1.0, 0.0},
                           Case{"infinite tempo", INF, 1.0, 0.0},
                           Case{"infinite tempo and delay", INF, 1.0, 16.0},
                           Case{"NaN tempo", std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0}};
    struct Run {
        std::size_t first, n;
    };
    constexpr std::array runs{Run{0, 1}, Run{0, 2}, Run{7, 5}, Run{0, 2048}, Run{100, 1948}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame::BlockValues b;
        b.host_step = c.tempo / 60.0 / 48000.0;
        b.beat0 = c.position;
        b.has_position = true;
        const double delay = c.delay_samples * b.host_step;
        for (const auto& run : runs) {
            SCOPED_TRACE(::testing::Message() << run.first << " + " << run.n);
            std::vector<std::int32_t> got(run.n, -2);
            frame::grid_steps_run(b, delay, run.first, run.n,
                                  [&](std::size_t k, std::int32_t v) { got[k] = v; });
            for (std::size_t k = 0; k < run.n; ++k) {
                const double beat = b.beat0 + static_cast<double>(run.first + k) * b.host_step;
                ASSERT_EQ(got[k], frame::grid_step(beat - delay)) << k;
            }
        }
    }
}

TEST(CommonStep, PeakAndActivityOfARunMatchSampleBySample) {
    struct Case {
        std::size_t n;
        std::size_t nan_at;  // a NaN output there (past the end: none)
    };
    constexpr std::array cases{Case{1, 9},  Case{2, 9}, Case{7, 9}, Case{13, 99},
                               Case{64, 9}, Case{7, 6}, Case{64, 3}};
    const auto near = [](float got, float want) {
        if (std::isnan(want)) return std::isnan(got);
        return std::fabs(got - want) <= 1e-5f * want;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " samples, NaN at " << c.nan_at);
        std::vector<SampleRecord> records(c.n);
        std::vector<StereoSample> dry(c.n);
        float want_peak = 0.5f, want_in = 0.0f, want_change = 0.0f;
        for (std::size_t k = 0; k < c.n; ++k) {
            const float x = std::sin(0.7f * static_cast<float>(k));
            dry[k] = {x, 0.25f * x};
            records[k].left = 1.5f * x;
            records[k].right =
                k == c.nan_at ? std::numeric_limits<float>::quiet_NaN() : -0.01f * static_cast<float>(k);
            // The plain form, one sample after another.
            want_peak = std::max({want_peak, std::fabs(records[k].left), std::fabs(records[k].right)});
            const float dl = records[k].left - dry[k].left, dr = records[k].right - dry[k].right;
            want_in += dry[k].left * dry[k].left + dry[k].right * dry[k].right;
            want_change += dl * dl + dr * dr;
        }
        std::optional<RunStats> first;
        for (const InstructionSet set : test::kernel_builds()) {
            SCOPED_TRACE(test::build_name(set));
            const test::KernelBuild build(set);
            const RunStats run = frame::run_stats_of(RecordRun{.records = records, .dry = dry});
            float peak = 0.5f, in = 0.0f, change = 0.0f;
            frame::add_run_stats(run, true, peak, {in, change});
            EXPECT_EQ(peak, want_peak) << "a largest value is the same in any order; a NaN never raises it";
            EXPECT_TRUE(near(in, want_in)) << in << " vs " << want_in;
            EXPECT_TRUE(near(change, want_change)) << change << " vs " << want_change;
            // Both builds add the same lanes in the same order.
            if (!first) first = run;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(run.in), std::bit_cast<std::uint32_t>(first->in));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(run.change), std::bit_cast<std::uint32_t>(first->change));
        }
    }
}

TEST(CommonStep, PositionsThatPassTheirRecordsGetWhatTheWalkFinds) {
    // A position whose section leaves each record as the pair it is mixed against (tone or FX
    // switched off with a latency, or a section that passes its records on) leaves the peak and
    // sums of a pass for the next one that passes them on; the rack switched off takes them only
    // where each mono record's lanes are even, as it evens them. Every position's peak and sums
    // must be what the common step's walk finds over its run, bit for bit, in each build, and the
    // records and the rack's beat position what every position one record at a time gives: over
    // mono and stereo records, mono records whose right lane carries something else, and a NaN.
    constexpr std::array order{section::ARP, section::RACK, section::TONE,   section::ARP,
                               section::FX,  section::RACK, section::IMAGER, section::PITCH_EDIT};
    constexpr std::size_t N = 600;
    constexpr std::array<std::size_t, 5> cuts{0, 3, 150, 333, N};
    std::vector<SampleRecord> input(N);
    for (std::size_t i = 0; i < N; ++i) {
        SampleRecord& r = input[i];
        r.stereo = (i / 120) % 2 == 1;
        r.left = std::sin(0.05f * static_cast<float>(i));
        r.right = r.stereo ? std::cos(0.03f * static_cast<float>(i)) : 0.25f;  // nothing, for a mono one
    }
    input[200].left = std::numeric_limits<float>::quiet_NaN();
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    Settings s{};
    s.os_tone = s.os_fx = 2;  // switched off, 16 samples of latency
    const std::vector<float> side(N, 0.0f);
    // The plain form: every position on one record after another.
    ChainEngine plain = chain_engine_new(RATE, 0, 0);
    std::vector<SampleRecord> want = input;
    for (std::size_t i = 0; i < N; ++i)
        for (const SectionId id : order)
            dispatch_section(plain, id, want[i], SectionContext{.settings = s, .index = i});
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        const auto take = take_recorder_new();
        e.take = take.get();  // the sums count only with a recorder
        std::vector<SampleRecord> records = input;
        std::vector<StereoSample> dry(N);
        SectionContext ctx{.settings = s};
        SectionDispatch dispatch;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const std::size_t from = cuts[k], n = cuts[k + 1] - from;
            const RecordRun run{.records = std::span(records).subspan(from, n),
                                .dry = std::span(dry).subspan(from, n),
                                .first = from,
                                .sidechain = side};
            e.pass_stats.reset();  // as the chain loop starts each run
            for (std::size_t j = 0; j < order.size(); ++j) {
                SCOPED_TRACE(::testing::Message() << "run at " << from << ", position " << j);
                const SectionId id = order[j];
                frame::SectionPeaks peaks{};
                float in = 0.0f, change = 0.0f;
                frame::OpenGroups open;
                frame::run_position_records(e, id, run, ctx, dispatch, frame::PositionSteps{}, 0.0f, peaks,
                                            {in, change}, open);
                const RunStats walked = frame::run_stats_of(run);
                ASSERT_EQ(bits(peaks[id]), bits(walked.peak));
                ASSERT_EQ(bits(in), bits(walked.in));
                ASSERT_EQ(bits(change), bits(walked.change));
            }
        }
        for (std::size_t i = 0; i < N; ++i) {
            ASSERT_EQ(bits(records[i].left), bits(want[i].left)) << i;
            ASSERT_EQ(bits(records[i].right), bits(want[i].right)) << i;
            ASSERT_EQ(records[i].stereo, want[i].stereo) << i;
        }
        EXPECT_EQ(std::bit_cast<std::uint64_t>(e.rack.position),
                  std::bit_cast<std::uint64_t>(plain.rack.position));
    }
}

TEST(MonoGroup, GivesWhatEachSectionRecordByRecordGives) {
    // Cleanup, EQ and dynamics one after another over a run share one gather of the mids and
    // sides and one write-back. Over mono and stereo records side by side (a mono one with something
    // else in its right lane), runs cut across the slices and at odd samples, the
    // records, the frame, the dry pairs the run leaves (the last section's input) and each section's
    // peak and sums must be what every section one record after another gives, bit for bit, in
    // each build; the sums only where a recorder reads them.
    struct Case {
        const char* name;
        std::array<SectionId, 3> ids;
        bool recorder;
    };
    constexpr std::array cases{
        Case{"stored order, recorder", {section::CLEANUP, section::EQ, section::DYNAMICS}, true},
        Case{"stored order", {section::CLEANUP, section::EQ, section::DYNAMICS}, false},
        Case{"turned, recorder", {section::DYNAMICS, section::CLEANUP, section::EQ}, true}};
    constexpr std::size_t N = 700;
    constexpr std::array<std::size_t, 5> cuts{0, 3, 150, 433, N};
    std::vector<SampleRecord> input(N);
    for (std::size_t i = 0; i < N; ++i) {
        SampleRecord& r = input[i];
        r.stereo = (i / 50) % 3 == 1;
        r.left =
            0.5f * std::sin(0.05f * static_cast<float>(i)) + 0.3f * std::sin(0.9f * static_cast<float>(i));
        r.right = r.stereo ? 0.4f * std::cos(0.03f * static_cast<float>(i)) : 0.25f;
    }
    Settings s = wet();
    s.clean_on = s.eq_on = s.dyn_on = s.ds_on = true;
    s.gate_db = -30.0f;
    s.eq[1] = {.on = true, .kind = 0, .freq = 3000.0f, .gain = 6.0f, .q = 1.0f};
    s.comp_thresh = -30.0f;
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    const std::vector<float> side(N, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const InstructionSet set : test::kernel_builds()) {
            SCOPED_TRACE(test::build_name(set));
            const test::KernelBuild build(set);
            const auto take_plain = take_recorder_new(), take_group = take_recorder_new();
            ChainEngine plain = chain_engine_new(RATE, 0, 0), group = chain_engine_new(RATE, 0, 0);
            if (c.recorder) {
                plain.take = take_plain.get();
                group.take = take_group.get();
            }
            std::vector<SampleRecord> want = input, got = input;
            std::vector<StereoSample> want_dry(N), got_dry(N);
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                const std::size_t from = cuts[k], n = cuts[k + 1] - from;
                SCOPED_TRACE(::testing::Message() << "run at " << from);
                const RecordRun plain_run{.records = std::span(want).subspan(from, n),
                                          .dry = std::span(want_dry).subspan(from, n),
                                          .first = from,
                                          .sidechain = side};
                std::array<RunStats, 3> want_stats;
                for (std::size_t j = 0; j < c.ids.size(); ++j) {
                    keep_inputs(plain_run);
                    for (std::size_t i = from; i < from + n; ++i)
                        dispatch_section(plain, c.ids[j], want[i], SectionContext{.settings = s, .index = i});
                    want_stats[j] = frame::run_stats_of(plain_run);
                }
                std::array<RunStats, 3> got_stats;
                dispatch_mono_group(group, c.ids,
                                    RecordRun{.records = std::span(got).subspan(from, n),
                                              .dry = std::span(got_dry).subspan(from, n),
                                              .first = from,
                                              .sidechain = side},
                                    s, got_stats);
                for (std::size_t j = 0; j < c.ids.size(); ++j) {
                    SCOPED_TRACE(::testing::Message() << "section " << int{c.ids[j]});
                    EXPECT_EQ(bits(got_stats[j].peak), bits(want_stats[j].peak));
                    if (!c.recorder) continue;
                    EXPECT_EQ(bits(got_stats[j].in), bits(want_stats[j].in));
                    EXPECT_EQ(bits(got_stats[j].change), bits(want_stats[j].change));
                }
            }
            for (std::size_t i = 0; i < N; ++i) {
                ASSERT_EQ(bits(got[i].left), bits(want[i].left)) << i;
                ASSERT_EQ(bits(got[i].right), bits(want[i].right)) << i;
                ASSERT_EQ(bits(got_dry[i].left), bits(want_dry[i].left)) << i;
                ASSERT_EQ(bits(got_dry[i].right), bits(want_dry[i].right)) << i;
            }
            for (std::size_t k = 0; k < plain.peak_frame.size(); ++k)
                EXPECT_EQ(bits(group.peak_frame[k]), bits(plain.peak_frame[k])) << "frame value " << k;
        }
    }
}

TEST(ChainProcess, MainEngineSumsToMonoCopyKeepsStereo) {
    ChainEngine main = chain_engine_new(RATE, 4, 0);  // a mode without oversampling latency
    ChainEngine copy = chain_engine_new(RATE, 4, 3);
    std::vector<float> l{0.5f, -0.25f, 1.0f}, r{0.1f, 0.25f, 0.0f};
    auto l2 = l, r2 = r;
    chain_process(main, l, r, std::nullopt, wet(), 120.0, std::nullopt);
    chain_process(copy, l2, r2, std::nullopt, Settings{}, 120.0, std::nullopt);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(l[i], (l2[i] + r2[i]) / 2) << i;
        EXPECT_EQ(l[i], r[i]);
    }
    EXPECT_EQ(l2, (std::vector<float>{0.5f, -0.25f, 1.0f}));
    EXPECT_EQ(r2, (std::vector<float>{0.1f, 0.25f, 0.0f}));
}

TEST(ChainProcess, ShortBuffersShortenTheBlockAndSilenceTheRest) {
    struct Case {
        const char* name;
        std::size_t left, right, sidechain;  // sidechain 0: none
        std::size_t processed;
    };
    constexpr std::array cases{Case{"short right", 3000, 2500, 0, 2500},
                               Case{"short sidechain", 3000, 2500, 2200, 2200},
                               Case{"short left", 100, 300, 300, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChainEngine e = chain_engine_new(RATE, 4, 0);
        std::vector<float> l(c.left, 0.5f), r(c.right, 0.5f), sc(c.sidechain, 0.0f);
        Recorder rec;
        const auto side = c.sidechain ? std::optional<Sidechain>{Sidechain{sc, sc}} : std::nullopt;
        chain_process_with(e, l, r, side, wet(), 120.0, std::nullopt, rec);
        EXPECT_EQ(rec.calls.size(), c.processed * ORDER_LENGTH);
        EXPECT_EQ(l[c.processed - 1], 0.5f);
        EXPECT_EQ(r[c.processed - 1], 0.5f);
        // Nothing past the processed samples leaves as unprocessed input.
        for (std::size_t i = c.processed; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
        for (std::size_t i = c.processed; i < r.size(); ++i) ASSERT_EQ(r[i], 0.0f) << i;
    }
}

TEST(ChainProcess, CommonStepPansWhatTheSectionAdded) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings s = wet();
    s.eq_on = true;
    s.sec_pan[section::EQ] = 1.0f;  // all of the EQ's contribution to the right
    s.sec_width.fill(1.0f);
    Recorder rec{.add_at = section::EQ, .add = 0.1f};
    std::vector<float> l(9600, 0.2f), r(9600, 0.2f);
    chain_process_with(e, l, r, std::nullopt, s, 120.0, std::nullopt, rec);
    // Once the 20 ms pan smoothing has settled the left keeps the input, the right gets input + 0.1.
    EXPECT_NEAR(l.back(), 0.2f, 1e-4f);
    EXPECT_NEAR(r.back(), 0.3f, 1e-3f);
    EXPECT_NEAR(e.peak_frame[section_peak_index(section::EQ)], 0.3f, 1e-3f);
    // Switched off, the same pan does nothing.
    s.eq_on = false;
    std::vector<float> l2(64, 0.2f), r2(64, 0.2f);
    chain_process_with(e, l2, r2, std::nullopt, s, 120.0, std::nullopt, rec);
    EXPECT_FLOAT_EQ(l2.back(), 0.3f);
    EXPECT_FLOAT_EQ(r2.back(), 0.3f);
}

// In f32 a width glide alone stalls about 6e-5 short of its setting; pans and widths both land on
// theirs, so the placement step settles.
TEST(ChainProcess, PanAndWidthGlidesLandOnTheirSettings) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings s = wet();
    s.sec_width[section::EQ] = 1.5f;
    s.sec_width[section::TONE] = 0.7f;
    s.sec_pan[section::DYNAMICS] = -0.3f;
    for (int block = 0; block < 200; ++block) {
        std::vector<float> l(512, 0.1f), r(512, 0.1f);
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
    }
    EXPECT_EQ(e.section_width[section::EQ], 1.5f);
    EXPECT_EQ(e.section_width[section::TONE], 0.7f);
    EXPECT_EQ(e.section_pan[section::DYNAMICS], -0.3f);
}

TEST(ChainProcess, SectionOptionsMixTheSectionOutput) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings s = wet();
    s.stage_opts[section::FX].invert = true;
    s.stage_opts[section::TUNE].invert = true;  // tune takes no options
    Recorder rec{.add_at = section::FX, .add = 0.1f};
    std::vector<float> l(8, 0.2f), r(8, 0.2f);
    chain_process_with(e, l, r, std::nullopt, s, 120.0, std::nullopt, rec);
    EXPECT_FLOAT_EQ(l[7], -0.3f);
    EXPECT_FLOAT_EQ(r[7], -0.3f);

    e.simple_chain = true;  // SAFE switches the options off
    std::fill(l.begin(), l.end(), 0.2f), std::fill(r.begin(), r.end(), 0.2f);
    chain_process_with(e, l, r, std::nullopt, s, 120.0, std::nullopt, rec);
    EXPECT_FLOAT_EQ(l[7], 0.3f);
}

TEST(ChainProcess, SectionCopiesRunAtTheirTapAndMixBack) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings copy;
    copy.eq_on = copy.tone_on = copy.rev_on = copy.dyn_on = true;
    e.copy_settings[2] = copy;
    e.copy_anchor[2][0] = section::EQ;     // EQ slot after EQ
    e.copy_anchor[2][2] = TAP_AFTER_LAST;  // tone slot at the end
    e.copy_opts[2][2] = {.parallel = true, .level = 1.0f};
    Recorder rec{.add_at = section::DYNAMICS, .add = 0.1f};
    std::vector<float> l(64, 0.2f), r(64, 0.2f);
    chain_process_with(e, l, r, std::nullopt, wet(), 120.0, 4.0, rec);
    // The copy sub-engine passes its one section through; the parallel tone slot doubles the signal.
    EXPECT_FLOAT_EQ(l[63], 2 * 0.3f);
    EXPECT_EQ(e.copies[2]->block_counter, 2u);  // one run per slot
    EXPECT_EQ(e.copies[0]->block_counter, 0u);

    e.simple_chain = true;
    std::fill(l.begin(), l.end(), 0.2f), std::fill(r.begin(), r.end(), 0.2f);
    chain_process_with(e, l, r, std::nullopt, wet(), 120.0, 4.0, rec);
    EXPECT_FLOAT_EQ(l[63], 0.3f);
    EXPECT_EQ(e.copies[2]->block_counter, 2u);
}

TEST(ChainProcess, TwoSlotsOnOneAnchorRunInSeries) {
    // Two parallel slots at level 1 behind the EQ: in series each doubles what reaches it (x4);
    // both fed from the same signal they would give x3.
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    Settings copy;
    copy.eq_on = copy.tone_on = true;
    e.copy_settings[1] = copy;
    e.copy_anchor[1].fill(TAP_OFF);
    e.copy_anchor[1][0] = section::EQ;  // EQ slot
    e.copy_anchor[1][2] = section::EQ;  // tone slot
    e.copy_opts[1][0] = e.copy_opts[1][2] = {.parallel = true, .level = 1.0f};
    Recorder rec;
    std::vector<float> l(64, 0.2f), r(64, 0.2f);
    chain_process_with(e, l, r, std::nullopt, wet(), 120.0, 4.0, rec);
    EXPECT_FLOAT_EQ(l[63], 4 * 0.2f);
    EXPECT_FLOAT_EQ(r[63], 4 * 0.2f);
    EXPECT_EQ(e.copies[1]->block_counter, 2u);
}

TEST(CopySlotSettings, KeepsOnlyTheSlotsSection) {
    Settings all;
    all.eq_on = all.dyn_on = all.ds_on = all.comp2_on = all.mb_on = all.sm_on = all.tone_on = all.fx_on =
        true;
    all.rack_on = all.dly_on = all.rev_on = all.space_on = all.clean_on = true;
    ChainEngine copy = chain_engine_new(RATE, 4, 1);
    const std::array<std::vector<int>, 7> want{{{1}, {2}, {4}, {5}, {6}, {8}, {9}}};
    for (std::size_t slot = 0; slot < 7; ++slot) {
        SCOPED_TRACE(slot);
        const Settings s = copy_slot_settings(all, slot);
        const PositionList p = chain_positions(copy, s);
        EXPECT_EQ(std::vector<int>(p.view().begin(), p.view().end()), want[slot]);
        EXPECT_EQ(s.space_on, slot >= 5);
    }
}

TEST(ChainProcess, PrologueFlagsFollowSettingsAndMode) {
    struct Case {
        std::uint64_t mode;
        bool eq_linear;
        std::uint8_t os_tone, os_fx;
        bool want_linear, want_tone_4x, want_fx_4x;
    };
    constexpr std::array cases{Case{0, true, 3, 0, true, true, false}, Case{2, true, 2, 3, true, false, true},
                               Case{3, true, 0, 0, false, false, false},
                               Case{4, true, 3, 3, false, true, true},
                               Case{1, false, 1, 1, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ChainEngine e = chain_engine_new(RATE, c.mode, 1);
        Settings s;
        s.eq_linear = c.eq_linear;
        s.os_tone = c.os_tone;
        s.os_fx = c.os_fx;
        std::vector<float> l(16), r(16);
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        EXPECT_EQ(e.linear_eq_active, c.want_linear);
        EXPECT_EQ(e.tone_4x, c.want_tone_4x);
        EXPECT_EQ(e.fx_4x, c.want_fx_4x);
    }
}

TEST(ChainProcess, EffectsClockRunsOnItsOwnTempo) {
    ChainEngine e = chain_engine_new(RATE, 1, 1);
    Settings s;
    s.fx_tempo = 90.0;
    std::vector<float> l(480), r(480);
    for (int block = 0; block < 2; ++block) chain_process(e, l, r, std::nullopt, s, 120.0, 10.0);
    // 90 BPM, not the host's 120, and independent of the host position.
    EXPECT_DOUBLE_EQ(e.free_beat_clock, 2 * 480 * 90.0 / 60.0 / RATE);
    EXPECT_DOUBLE_EQ(e.beat_position, 2 * 480 * 90.0 / 60.0 / RATE);
}

TEST(ChainProcess, NonFiniteInputNeverReachesTheOutput) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);  // a mode without oversampling latency
    std::vector<float> l{std::numeric_limits<float>::quiet_NaN(), 0.5f,
                         std::numeric_limits<float>::infinity()};
    std::vector<float> r{0.0f, 0.5f, 0.0f};
    chain_process(e, l, r, std::nullopt, Settings{}, 120.0, std::nullopt);
    for (float x : l) EXPECT_TRUE(std::isfinite(x));
    for (float x : r) EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(l[1], 0.5f);
}

// One non-finite sample, in the main input or in the sidechain, must not lodge in a recursive state
// (section spreader, section option or copy followers and matcher) and silence the chain from then on:
// the engine behaves exactly as if that sample had been 0.
TEST(ChainProcess, NonFiniteInputActsAsSilenceAndLeavesNoStateBroken) {
    constexpr float NAN_ = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float left, sidechain;  // the bad sample of each, or 0
    };
    constexpr std::array cases{Case{"NaN input", NAN_, 0.0f}, Case{"infinite input", -INF, 0.0f},
                               Case{"NaN sidechain", 0.0f, NAN_}, Case{"infinite sidechain", 0.0f, INF}};
    constexpr std::size_t BLOCK = 512, BAD_AT = 100;

    Settings s;
    s.eq_on = s.fx_on = true;
    s.sec_width.fill(1.0f);
    s.sec_width[section::EQ] = 2.0f;  // the EQ's spreader runs
    s.stage_opts[section::FX] = {.follow = 1, .thresh = -60.0f, .auto_match = true};
    auto engine = [] {
        ChainEngine e = chain_engine_new(RATE, 1, 0);
        Settings copy;
        copy.eq_on = true;
        e.copy_settings[0] = copy;
        e.copy_anchor[0][0] = section::EQ;
        // Parallel, open while the sidechain stays quiet, level-matched.
        e.copy_opts[0][0] = {
            .parallel = true, .level = 1.0f, .follow = 6, .thresh = -24.0f, .auto_match = true};
        return e;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChainEngine bad = engine(), good = engine();
        float last_peak = 0.0f;
        for (std::size_t block = 0; block < 8; ++block) {
            auto l = ramp(BLOCK, 0.0005f), r = ramp(BLOCK, 0.0005f);
            std::vector<float> sc(BLOCK, 0.0f);
            auto l2 = l, r2 = r, sc2 = sc;
            if (block == 0) l[BAD_AT] = c.left, sc[BAD_AT] = c.sidechain, l2[BAD_AT] = 0.0f;
            chain_process(bad, l, r, Sidechain{sc, sc}, s, 120.0, std::nullopt);
            chain_process(good, l2, r2, Sidechain{sc2, sc2}, s, 120.0, std::nullopt);
            if (l != l2 || r != r2) {
                ADD_FAILURE() << "output differs from a 0 in the bad sample's place, block " << block;
                break;
            }
            last_peak = frame::peak_of(l, BLOCK);
        }
        EXPECT_GT(last_peak, 0.2f);  // audible again, not silenced
        const CopyMixState& mix = bad.copy_mix[0][0];
        EXPECT_TRUE(std::isfinite(mix.dry_pow) && std::isfinite(mix.dry_env) &&
                    std::isfinite(mix.match_gain) && std::isfinite(mix.sc_env));
    }
}

TEST(ChainProcess, SleepsAfterHalfASecondOfSilenceAndStillRunsEvery16th) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    const Settings quiet = wet();  // no space, rack or throw tails
    std::vector<float> l(512), r(512);
    Recorder rec;
    int blocks = 0;
    while (!e.asleep && blocks < 1000) {
        std::fill(l.begin(), l.end(), 0.0f), std::fill(r.begin(), r.end(), 0.0f);
        chain_process_with(e, l, r, std::nullopt, quiet, 120.0, std::nullopt, rec);
        ++blocks;
    }
    EXPECT_EQ(blocks, 47);  // 47 x 512 = 24064 > 0.5 s x 48000

    std::vector<int> ran;
    for (int b = 1; b <= 48; ++b) {
        rec.calls.clear();
        std::fill(l.begin(), l.end(), 0.5f * 0.00001f);  // below the wake level
        chain_process_with(e, l, r, std::nullopt, quiet, 120.0, std::nullopt, rec);
        if (!rec.calls.empty()) ran.push_back(b);
        if (rec.calls.empty()) {
            EXPECT_EQ(l[0], 0.0f);  // a sleeping block returns zeros
        }
        EXPECT_TRUE(e.asleep);
    }
    EXPECT_EQ(ran, (std::vector<int>{16, 32, 48}));

    std::fill(l.begin(), l.end(), 0.01f);
    std::fill(r.begin(), r.end(), 0.0f);
    rec.calls.clear();
    chain_process_with(e, l, r, std::nullopt, quiet, 120.0, std::nullopt, rec);
    EXPECT_FALSE(e.asleep);
    EXPECT_FALSE(rec.calls.empty());
    EXPECT_NEAR(l[0], 0.005f, 1e-7f);
}

TEST(ChainProcess, TailSectionsDelaySleepTo6Point5Seconds) {
    ChainEngine e = chain_engine_new(RATE, 1, 0);
    Settings s;
    s.space_on = true;
    std::vector<float> l(2048), r(2048);
    int blocks = 0;
    while (!e.asleep && blocks < 1000) {
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        ++blocks;
    }
    EXPECT_EQ(blocks, 153);  // first count above 6.5 x 48000 = 312000
}

TEST(ChainProcess, CpuLoadIsMeasured) {
    ChainEngine e = chain_engine_new(RATE, 1, 0);
    auto l = ramp(512), r = ramp(512);
    for (int i = 0; i < 20; ++i) chain_process(e, l, r, std::nullopt, Settings{}, 120.0, std::nullopt);
    EXPECT_GT(e.cpu_load, 0.0);
    EXPECT_TRUE(std::isfinite(e.cpu_load));
}

TEST(ChainProcess, SteadyStateAllocatesNothing) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    // Meters, history, rings and the live analysis publish into a recorder; a copy keeps a history.
    const auto take = take_recorder_new();
    e.take = take.get();
    e.copies[0]->history_handle = pitch_history_new();
    e.copies[0]->history_handle->active.store(1);
    e.copy_settings[0] = Settings{};
    e.copy_anchor[0] = {section::EQ, TAP_OFF, section::TONE, TAP_OFF, TAP_OFF, TAP_AFTER_LAST, TAP_OFF};
    std::vector<float> l(5000), r(5000), sl(5000), sr(5000);
    constexpr std::array sizes{512, 64, 5000, 1, 2048, 333};
    const std::array orders{DEFAULT_ORDER, ChainOrder{10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0}};

    test::AllocationCounter counter;
    for (int block = 0; block < 300; ++block) {
        Settings s;
        s.order = orders[block % 2];
        s.input_db = static_cast<float>(block % 7) - 3.0f;
        s.sec_pan[block % 12] = 0.5f;
        s.sec_width.fill(1.0f + 0.1f * static_cast<float>(block % 3));
        s.eq_on = s.tone_on = s.img_on = block % 3 != 0;
        s.eq_linear = block % 5 == 0;
        s.fx_tempo = block % 4 == 0 ? 100.0 : 0.0;
        s.cpu_probe = true;
        s.lim_on = block % 4 != 1;
        s.true_peak = block % 3 == 0;
        s.clip_on = block % 5 == 1;
        s.rider_mode = static_cast<std::uint64_t>(block % 6);
        s.pocket_on = block % 2 == 0;
        s.pocket_amt = 1.0f;
        s.pocket_max = 6.0f;
        s.ms_side_air = block % 4 == 0 ? 2.0f : 0.0f;
        s.match_on = true;
        s.match_amt = 1.0f;
        s.match_g[block % 12] = 3.0f;
        s.auto_loud = -14.0f;
        s.auto_center = true;
        take->analysis_source.store(static_cast<std::uint8_t>(block / 50 % 4));
        if (block == 150) chain_engine_reset(e);
        const auto n = static_cast<std::size_t>(sizes[block % sizes.size()]);
        for (std::size_t i = 0; i < n; ++i)
            l[i] = r[i] = sl[i] = 0.1f * std::sin(0.01f * static_cast<float>(i + block));
        const auto sc =
            block % 2 ? std::optional<Sidechain>{Sidechain{{sl.data(), n}, {sr.data(), n}}} : std::nullopt;
        chain_process(e, {l.data(), n}, {r.data(), n}, sc, s, 90.0 + block,
                      block % 3 ? std::optional<double>{block * 0.5} : std::nullopt);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(take->history_frames.load(), 0u);
    EXPECT_GT(take->analysis_updates.load(), 0u);
    EXPECT_GT(e.copies[0]->history_handle->frame_writes.load(), 0u);
}

}  // namespace
}  // namespace keld
