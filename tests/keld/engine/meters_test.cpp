// Frame history, loudness meter and live analysis of the engine, as the editor reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "engine_test_setup.h"
#include "keld/engine/chain_frame.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/frame_history.h"
#include "keld/engine/loudness_meter.h"
#include "keld/stages/take/take_recorder.h"
#include "support/kernel_builds.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
using test_engine::wet;

// The phase is worked out in double from the sample index instead of being summed, so rounding
// does not build up over a long tone. Each call starts at phase zero, so tones run one after
// another may jump where they join.
std::vector<float> sine(float hz, float rate, std::size_t n, float amplitude) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude *
               static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return v;
}

// An engine wired to a recorder, so that tests can read what processing publishes. The engine gets
// only a raw pointer to the recorder; take is declared first so that it exists before the engine
// and is destroyed after it.
struct LiveRig {
    std::unique_ptr<TakeRecorder> take = take_recorder_new();
    ChainEngine engine;
    explicit LiveRig(float rate = RATE, std::uint64_t mode = 4) : engine(chain_engine_new(rate, mode, 0)) {
        engine.take = take.get();
    }
    // Takes the buffers by value because the chain writes its output over them; that output is
    // dropped, and tests read the recorder or the engine instead. Input goes in blocks of at most
    // 1000 samples, so 48000 samples make 48 calls while 256 make a single block. State carries
    // over from one run to the next.
    void run(std::vector<float> l, std::vector<float> r, const Settings& s = wet()) {
        for (std::size_t at = 0; at < l.size(); at += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, l.size() - at);
            chain_process(engine, {l.data() + at, n}, {r.data() + at, n}, std::nullopt, s, 120.0,
                          std::nullopt);
        }
    }
};

// A frame lasts 4 ms, the rate divided by 250: 48000 gives 192 and 96000 gives 384. A fraction is
// dropped, so the real duration is slightly shorter at 44100.
TEST(FrameHistory, FrameLengthTruncates) {
    EXPECT_EQ(frame_length(48000.0f), 192u);
    EXPECT_EQ(frame_length(44100.0f), 176u);  // 176.4
    EXPECT_EQ(frame_length(96000.0f), 384u);
}

TEST(FrameHistory, NewestFrameAtAgeZeroAndNothingBeyondTheWrittenOnes) {
    LiveRig rig;
    const TakeRecorder& take = *rig.take;
    EXPECT_TRUE(std::isnan(history_value(take, 0, 0)));
    // Exactly one frame's worth of samples, so the frame completes on the last one and nothing is
    // left over to mix into the next.
    rig.run(std::vector<float>(192, 0.5f), std::vector<float>(192, 0.5f));
    ASSERT_EQ(take.history_frames.load(), 1u);
    EXPECT_FLOAT_EQ(history_value(take, frame_at::INPUT, 0), 0.5f);
    EXPECT_FLOAT_EQ(history_value(take, frame_at::OUTPUT, 0), 0.5f);
    EXPECT_EQ(history_value(take, frame_at::GATE_GAIN, 0), 1.0f) << "no cleanup: the gate stays open";
    EXPECT_EQ(history_value(take, frame_at::RIDER_DB, 0), 0.0f) << "the rider is off";
    EXPECT_TRUE(std::isnan(history_value(take, frame_at::INPUT, 1)));
    // A value index past the end of a frame reads as NaN even though the frame at age 0 exists.
    EXPECT_TRUE(std::isnan(history_value(take, 54, 0)));
    EXPECT_TRUE(std::isnan(history_value(take, 1000, 0)));

    // A louder second frame is the newest; the first is one older.
    rig.run(std::vector<float>(192, 0.8f), std::vector<float>(192, 0.8f));
    EXPECT_FLOAT_EQ(history_value(take, frame_at::INPUT, 0), 0.8f);
    EXPECT_FLOAT_EQ(history_value(take, frame_at::INPUT, 1), 0.5f);
    // Peaks start again every frame.
    rig.run(std::vector<float>(192, 0.1f), std::vector<float>(192, 0.1f));
    EXPECT_FLOAT_EQ(history_value(take, frame_at::INPUT, 0), 0.1f);
}

TEST(FrameHistory, WrapsAfter1024FramesAndStopsWhenNotWanted) {
    LiveRig rig;
    TakeRecorder& take = *rig.take;
    // 1100 frames overrun the history by 76. The frame count keeps running past the wrap, while
    // only ages 0 to 1023 can still be read.
    std::vector<float> x(1100 * 192, 0.25f);
    rig.run(x, x);
    EXPECT_EQ(take.history_frames.load(), 1100u);
    EXPECT_FLOAT_EQ(history_value(take, frame_at::INPUT, 1023), 0.25f);
    EXPECT_TRUE(std::isnan(history_value(take, frame_at::INPUT, 1024)));
    take.history_wanted.store(0);
    // Enough for ten more frames, so an unchanged count shows that recording has stopped.
    rig.run(std::vector<float>(1920, 0.25f), std::vector<float>(1920, 0.25f));
    EXPECT_EQ(take.history_frames.load(), 1100u);
}

TEST(FrameHistory, SectionCopyPublishesIntoItsHistory) {
    ChainEngine copy = chain_engine_new(RATE, 4, 2);
    copy.history_handle = pitch_history_new();
    std::vector<float> l(1000, 0.5f), r(1000, 0.5f);
    chain_process(copy, l, r, std::nullopt, Settings{}, 120.0, std::nullopt);
    EXPECT_EQ(copy.history_handle->frame_writes.load(), 0u) << "not shown: no history kept";
    // Only samples processed from here on count: had the earlier block been counted too, 2000
    // samples would have made ten frames instead of five.
    copy.history_handle->active.store(1);
    chain_process(copy, l, r, std::nullopt, Settings{}, 120.0, std::nullopt);
    EXPECT_EQ(copy.history_handle->frame_writes.load(), 5u);  // 1000 samples: five frames of 192
    EXPECT_FLOAT_EQ(history_value(*copy.history_handle, frame_at::INPUT, 0), 0.5f);
    EXPECT_TRUE(std::isnan(history_value(*copy.history_handle, frame_at::INPUT, 5)));
}

// Stands in for the sections: the EQ adds 0.1 to both channels.
struct AddAtEq {
    void operator()(ChainEngine&, SectionId id, SampleRecord& r, const SectionContext&) const {
        if (id == section::EQ) r.left += 0.1f, r.right += 0.1f;
    }
};

TEST(FrameHistory, StagingARunStagesAsEachSampleWould) {
    // Runs of uneven length against a tick per sample: the frames staged, where, and the count
    // between them, for frames of 1, 3 and 192 samples and a count already past the length (a
    // shorter frame length from one block to the next).
    for (const std::uint64_t length : {1u, 3u, 192u}) {
        // Starting at length + 3 covers a count that has already overshot, which a test for exact
        // equality with the length would miss.
        for (const std::uint64_t start : {std::uint64_t{0}, length + 3}) {
            SCOPED_TRACE(::testing::Message() << length << "-sample frames, count at " << start);
            FrameRecorder run = frame_recorder_new(48000.0f);
            run.length = length;
            run.stage_count = start;
            // Copied after length and count are set, so both recorders start out identical.
            FrameRecorder ticked = run;
            Frame a{}, a_ticked{};
            float value = 0.0f;
            for (const std::uint64_t n : {0u, 1u, 2u, 5u, 191u, 192u, 193u, 400u, 7u}) {
                // The marker rises before every run, so a staged frame shows which run it was
                // taken in. A run of 0 must change nothing, and a run of 400 crosses the end of a
                // 192-sample frame at least twice, so one call may have to stage more than once.
                a[0] = a_ticked[0] = value += 1.0f;
                frame_stage_run(run, a, n);
                for (std::uint64_t k = 0; k < n; ++k) frame_stage_tick(ticked, a_ticked);
                ASSERT_EQ(run.staged, ticked.staged) << "run of " << n;
                ASSERT_EQ(run.stage_count, ticked.stage_count) << "run of " << n;
                ASSERT_EQ(run.staging, ticked.staging) << "run of " << n;
                ASSERT_EQ(a, a_ticked) << "run of " << n;
            }
        }
    }
}

TEST(FrameHistory, OutputBandsSplitByFrequencyAndRunsInAnyPieces) {
    constexpr float RATE = 48000.0f;
    // Returns the peak of each output band after one tone. A new recorder per call starts the
    // filters from rest, and the piece lengths are used in rotation, with the last one cut to what
    // remains.
    const auto peaks_of = [&](float hz, std::span<const std::size_t> pieces) {
        FrameRecorder f = frame_recorder_new(RATE);
        std::vector<float> x(4800);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / RATE);
        std::size_t at = 0;
        for (std::size_t k = 0; at < x.size(); ++k) {
            const std::size_t len = std::min(pieces[k % pieces.size()], x.size() - at);
            LoudnessFeed loudness{};  // fed alongside; not read here
            const auto piece = std::span<const float>(x).subspan(at, len);
            frame_bands_run(f, loudness, piece, piece, piece);
            at += len;
        }
        std::array<float, OUTPUT_BAND_COUNT> p{};
        for (std::size_t k = 0; k < p.size(); ++k) p[k] = f.b[frame_at::OUTPUT_BANDS + k];
        return p;
    };
    constexpr std::array<std::size_t, 1> WHOLE{4800};
    constexpr std::array<std::size_t, 4> UNEVEN{1, 7, 300, 64};
    // One tone per band, in band order, so a tone's index is also the index of the band expected
    // to peak highest.
    const std::array<float, 5> tones{50.0f, 200.0f, 1000.0f, 4500.0f, 15000.0f};
    for (std::size_t band = 0; band < tones.size(); ++band) {
        SCOPED_TRACE(tones[band]);
        const auto p = peaks_of(tones[band], WHOLE);
        EXPECT_EQ(std::ranges::max_element(p) - p.begin(), static_cast<std::ptrdiff_t>(band));
        // Compared exactly, not within a tolerance: filter state and peaks have to carry over each
        // cut without any change in the arithmetic.
        EXPECT_EQ(p, peaks_of(tones[band], UNEVEN));
    }
}

TEST(FrameHistory, OutputBandRunsGiveWhatTicksGive) {
    // Noise whose level jumps by decades, so that each band's peak is raised at different times,
    // then an infinity and a NaN that the band states keep; in runs of awkward lengths, each cut
    // where the loudness meter fed beside the bands completes a block. Values are the same to the
    // bit as ticks and pushes one sample at a time give, a NaN only as a NaN (which of two NaNs an
    // operation passes on is the compiler's choice of operand order).
    std::vector<float> x(12000), right(x.size());
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < x.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The level steps through 0.001, 0.01, 0.1 and 1, staying 700 samples on each, and drops
        // back to 0.001 at sample 2800.
        const float level = std::pow(10.0f, static_cast<float>(i / 700 % 4) - 3.0f);
        // The top 24 bits of the seed, divided by 2^23 and shifted down by one, give noise from -1
        // up to but not including 1. The generator is fixed, so each run of the test sees the same
        // samples.
        x[i] = level * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        right[i] = -0.5f * x[(i * 7) % x.size()];
    }
    // Written after the right channel has been derived, so only x carries the infinity and the
    // NaN. They come late, so most of the comparison runs on finite values.
    x[11100] = std::numeric_limits<float>::infinity();
    x[11500] = std::numeric_limits<float>::quiet_NaN();
    // Comparing bits also tells 0.0 from -0.0, which == would accept, and the NaN clause accepts a
    // pair that == would reject.
    const auto same = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
               (std::isnan(a) && std::isnan(b));
    };
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        FrameRecorder run = frame_recorder_new(44100.0f), ticked = run;
        LoudnessMeter fed = loudness_meter_new(44100.0f), pushed = fed;
        // The next length is derived from the one actually used and stays between 1 and 401.
        // Without shortening it would go 1, 4, 13, 40, 121, 364, 291.
        for (std::size_t at = 0, len = 1; at < x.size(); at += len, len = len * 3 % 401 + 1) {
            // Cuts the run so that it does not pass the end of the meter's current block; the feed
            // below takes the whole run in one go and has no way to stop partway.
            len = loudness_meter_room(fed, std::min(len, x.size() - at));
            // Begin, run and end belong together in this order. The bands and the loudness sums
            // advance in the same pass, and the meter is compared with the pushed one only after
            // the end call has been given the feed and the run's length.
            LoudnessFeed feed = loudness_feed_begin(fed);
            frame_bands_run(run, feed, std::span<const float>(x).subspan(at, len),
                            std::span<const float>(x).subspan(at, len),
                            std::span<const float>(right).subspan(at, len));
            loudness_feed_end(fed, feed, len);
            for (std::size_t k = at; k < at + len; ++k) {
                frame_bands_tick(ticked, x[k]);
                loudness_meter_push(pushed, x[k], right[k]);
            }
            for (std::size_t k = 0; k < OUTPUT_BAND_COUNT; ++k)
                ASSERT_TRUE(same(run.b[frame_at::OUTPUT_BANDS + k], ticked.b[frame_at::OUTPUT_BANDS + k]))
                    << "band " << k << " after sample " << at + len;
            // Neighbouring bands share a split, so there is one pair of states fewer than there
            // are bands. Comparing the states finds a deviation before it becomes large enough to
            // raise a peak.
            for (std::size_t k = 0; k + 1 < OUTPUT_BAND_COUNT; ++k)
                for (std::size_t j = 0; j < 2; ++j)
                    ASSERT_TRUE(same(run.bands.state[k][j], ticked.bands.state[k][j]))
                        << "pair " << k << " after sample " << at + len;
            ASSERT_EQ(fed.count, pushed.count) << at + len;
            ASSERT_TRUE(std::bit_cast<std::uint64_t>(fed.sum) == std::bit_cast<std::uint64_t>(pushed.sum) ||
                        (std::isnan(fed.sum) && std::isnan(pushed.sum)))
                << at + len;
            for (const auto& [a, b] :
                 {std::pair{fed.momentary, pushed.momentary}, std::pair{fed.short_term, pushed.short_term},
                  std::pair{fed.integrated, pushed.integrated}})
                ASSERT_TRUE(same(a, b)) << at + len;
        }
        EXPECT_GT(fed.momentary, LOUDNESS_FLOOR);  // blocks completed along the way
    }
}

TEST(RecorderRings, OutputAndSidechainRingsHoldTheNewestSamplesAcrossTheirEnds) {
    // Blocks of changing length that run past both rings' ends several times: after each block
    // each ring holds the newest samples at their places (count modulo the ring), the output ring
    // the host's output, the sidechain ring the sidechain's mono.
    LiveRig rig;
    const TakeRecorder& take = *rig.take;
    // Three times round the sidechain ring plus 123 samples, so the last write ends partway
    // through the ring and not at its edge.
    constexpr std::size_t TOTAL = 3 * TAKE_SIDECHAIN_RING + 123;
    std::vector<float> out_l, out_r, side;
    // Lengths stay between 1 and 1999: 700 is followed by 102, 307 and 922. Block ends therefore
    // fall at changing places relative to the ring ends.
    for (std::size_t at = 0, len = 700; at < TOTAL; at += len, len = len * 3 % 1999 + 1) {
        const std::size_t n = std::min(len, TOTAL - at);
        std::vector<float> l(n), r(n), sl(n), sr(n);
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(at + i);
            l[i] = 0.3f * std::sin(0.01f * t);
            r[i] = 0.2f * std::cos(0.013f * t);
            sl[i] = 0.5f * std::sin(0.007f * t);
            sr[i] = 0.1f * std::cos(0.003f * t);
            // The ring is compared for exact equality, so this sum and its scaling must round just
            // as the engine's own mono does.
            side.push_back((sl[i] + sr[i]) * 0.5f);
        }
        chain_process(rig.engine, l, r, Sidechain{sl, sr}, wet(), 120.0, std::nullopt);
        // Processing has replaced l and r with the output by now. The whole output is kept, so a
        // sample's index here equals its running count in the ring.
        out_l.insert(out_l.end(), l.begin(), l.end());
        out_r.insert(out_r.end(), r.begin(), r.end());
        const std::size_t written = at + n;
        // Positions count all samples written and are not wrapped; the reader applies the modulo.
        ASSERT_EQ(take.output_ring_pos.load(), written);
        ASSERT_EQ(take.sidechain_ring_pos.load(), written);
        // Until the ring has filled, this starts at sample 0; afterwards it starts one ring length
        // back, because older samples have been overwritten.
        for (std::size_t i = written - std::min(written, TAKE_OUTPUT_RING); i < written; ++i) {
            ASSERT_EQ(take.output_left[i % TAKE_OUTPUT_RING].load(), out_l[i]) << i;
            ASSERT_EQ(take.output_right[i % TAKE_OUTPUT_RING].load(), out_r[i]) << i;
        }
        for (std::size_t i = written - std::min(written, TAKE_SIDECHAIN_RING); i < written; ++i)
            ASSERT_EQ(take.sidechain_ring[i % TAKE_SIDECHAIN_RING].load(), side[i]) << i;
    }
}

TEST(ScopeTaps, TheChosenTapFillsTheRings) {
    struct Case {
        const char* name;
        std::int64_t selector;
        float before, after;  // ring values for an input of 0.2
        bool written;
    };
    // With an input of 0.2 and 0.1 added at the EQ, the EQ tap sees 0.2 before and 0.3 after. The
    // other two taps lie behind the EQ and change nothing themselves, so both of their sides read
    // 0.3.
    const std::array cases{Case{"EQ", 1, 0.2f, 0.3f, true}, Case{"output stage", 9, 0.3f, 0.3f, true},
                           Case{"dynamics", 2, 0.3f, 0.3f, true}, Case{"none", -1, 0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRig rig;
        rig.take->visual_selector.store(c.selector);
        std::vector<float> l(300, 0.2f), r(300, 0.2f);
        chain_process_with(rig.engine, l, r, std::nullopt, wet(), 120.0, std::nullopt, AddAtEq{});
        // With no tap chosen the position stays at 0 and the last sample's slots keep their
        // initial zero. The output ring further down fills whatever the selector says.
        EXPECT_EQ(rig.take->scope_ring_pos.load(), c.written ? 300u : 0u);
        EXPECT_NEAR(rig.take->scope_before[299].load(), c.before, 1e-6f);
        EXPECT_NEAR(rig.take->scope_after[299].load(), c.after, 1e-6f);
        EXPECT_EQ(rig.take->output_ring_pos.load(), 300u);
        EXPECT_NEAR(rig.take->output_left[299].load(), 0.3f, 1e-6f);
    }
}

TEST(DynamicsMeters, CopiedToTheRecorderThenTheHeldMaximaFall) {
    LiveRig rig;
    // Meter values are planted directly in the engine. The dynamics section is off in these
    // settings, so what the recorder receives is what was planted.
    rig.engine.dynamics.smart.smoothed[2] = 4.0f;
    rig.engine.dynamics.smart.held[2] = 10.0f;
    rig.engine.dynamics.smooth.held[19] = 5.0f;
    rig.run(std::vector<float>(256, 0.1f), std::vector<float>(256, 0.1f));
    EXPECT_EQ(rig.take->dyn_meters[2].load(), 4.0f);
    EXPECT_EQ(rig.take->dyn_meters_held[2].load(), 10.0f);
    EXPECT_EQ(rig.take->smooth_meters_held[19].load(), 5.0f);
    // One block lowers a held maximum by 8 percent: 10 becomes 9.2 and 5 becomes 4.6. The recorder
    // is given the value before the fall, so it reads 10 after the first block and 9.2 only after
    // the second.
    EXPECT_FLOAT_EQ(rig.engine.dynamics.smart.held[2], 9.2f);
    rig.run(std::vector<float>(256, 0.1f), std::vector<float>(256, 0.1f));
    EXPECT_FLOAT_EQ(rig.take->dyn_meters_held[2].load(), 9.2f);
    EXPECT_FLOAT_EQ(rig.take->smooth_meters_held[19].load(), 4.6f);
}

TEST(SectionReadings, CleanupAndDynamicsReachTheFramesAndTheBlockRecord) {
    // A quiet hum under a gate at -30 dB closes it; a loud tone over a -30 dB threshold is
    // compressed. Both readings reach the history and the block meter record.
    Settings s = wet();
    s.clean_on = true;
    s.clean_mix = 1.0f;
    s.gate_db = -30.0f;
    s.gate_range = 40.0f;
    s.gate_release = 20.0f;
    LiveRig quiet;
    quiet.run(sine(200.0f, RATE, 48000, 0.001f), sine(200.0f, RATE, 48000, 0.001f), s);
    const TakeRecorder& q = *quiet.take;
    EXPECT_LT(history_value(q, frame_at::GATE_GAIN, 0), 0.5f);
    EXPECT_NEAR(history_value(q, frame_at::CLEANUP_IN, 0), 0.001f, 1e-4f);
    EXPECT_LT(history_value(q, frame_at::CLEANUP_OUT, 0), 0.5f * history_value(q, frame_at::CLEANUP_IN, 0));
    EXPECT_LT(quiet.engine.meters.gate_open, 0.5f);
    // A sine of amplitude 0.001 peaks at -60 dB and its RMS lies 3 dB lower, hence -63, well under
    // the -30 dB gate.
    EXPECT_NEAR(quiet.engine.meters.gate_level_db, -63.0f, 3.0f);

    // Starting again from the plain settings removes the cleanup values, which the last two
    // expectations depend on.
    s = wet();
    s.dyn_on = true;
    s.comp_mix = 1.0f;
    s.comp_thresh = -30.0f;
    s.comp_ratio = 4.0f;
    s.comp_attack = 1.0f;
    s.comp_release = 50.0f;
    s.tone_on = true;
    s.drive = 0.5f;
    LiveRig loud;
    loud.run(sine(200.0f, RATE, 48000, 0.5f), sine(200.0f, RATE, 48000, 0.5f), s);
    const TakeRecorder& l = *loud.take;
    // The tone's RMS is about -9 dB, 21 dB over the threshold. At 4:1 about a quarter of that
    // remains, a reduction near 16 dB, so the bounds here and on the dynamics output leave ample
    // room.
    EXPECT_GT(history_value(l, frame_at::COMP1_GR, 0), 10.0f);
    EXPECT_EQ(history_value(l, frame_at::COMP2_GR, 0), 0.0f) << "compressor 2 is off";
    EXPECT_NEAR(history_value(l, frame_at::DYNAMICS_IN, 0), 0.5f, 0.01f);
    EXPECT_LT(history_value(l, frame_at::DYNAMICS_OUT, 0), 0.25f);
    EXPECT_GT(history_value(l, frame_at::TONE_IN, 0), 0.0f);
    EXPECT_GT(history_value(l, frame_at::TONE_OUT, 0), 0.0f);
    EXPECT_GT(history_value(l, frame_at::FX_OUT, 0), 0.0f);
    EXPECT_GT(loud.engine.meters.comp1_gr, 10.0f);
    EXPECT_EQ(loud.engine.meters.gate_open, 1.0f) << "cleanup off";
    // With cleanup off there is no level to report, so the record holds this fixed marker in place
    // of a measurement.
    EXPECT_EQ(loud.engine.meters.gate_level_db, NO_GATE_READING_DB);
}

TEST(CpuValues, SharesMoveOnlyInProfiledBlocksTheLoadInEvery) {
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    e.copy_settings[1] = Settings{.eq_on = true};
    e.copy_anchor[1][0] = section::EQ;  // copy 2's EQ slot after the EQ
    Settings s = wet();
    s.eq_on = true;
    s.cpu_probe = true;
    // Kept from the previous block and refreshed at the end of each pass, so every comparison is
    // between neighbouring blocks.
    auto cpu = e.meters.cpu;
    for (int block = 1; block <= 24; ++block) {
        std::vector<float> l(256, 0.1f), r(256, 0.1f);
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        SCOPED_TRACE(block);
        EXPECT_NE(e.meters.cpu[0], cpu[0]) << "the load moves every block";
        // Blocks 8, 16 and 24 are profiled. The comparisons below work both ways: a share must
        // move in these blocks and stay exactly the same in all others.
        const bool profiled = block % 8 == 0;
        EXPECT_EQ(e.meters.cpu[10] != cpu[10], profiled) << "the output pass share";
        // Copy shares start at index 12 with seven slots per copy, so slot 0 of the second copy is
        // at 19 and slot 0 of the first at 12.
        EXPECT_EQ(e.meters.cpu[12 + 7 * 1 + 0] != cpu[12 + 7 * 1 + 0], profiled) << "copy 2, EQ slot";
        EXPECT_EQ(e.meters.cpu[12], 0.0f) << "copy 1 never ran";
        cpu = e.meters.cpu;
    }
}

TEST(LoudnessMeter, SineAtFullScaleAndSilence) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        const auto seconds = [rate](float s) { return static_cast<std::size_t>(s * rate); };
        LoudnessMeter m = loudness_meter_new(rate);
        // Silence from the start: the windows at the floor, nothing in the histogram.
        for (std::size_t i = 0; i < seconds(1.0f); ++i) loudness_meter_push(m, 0.0f, 0.0f);
        EXPECT_LE(m.momentary, -70.0f);
        EXPECT_LE(m.short_term, -70.0f);
        EXPECT_EQ(m.total_count, 0u);
        EXPECT_EQ(m.integrated, LOUDNESS_FLOOR);

        // One channel at 0 dBFS, 997 Hz: -3.01 LUFS.
        for (float x : sine(997.0f, rate, seconds(4.0f), 1.0f)) loudness_meter_push(m, x, 0.0f);
        // A full-scale sine has a mean square of 0.5, which is -3.01 dB; the silent channel adds
        // nothing. Four seconds of tone also push the opening silence out of the three-second
        // short-term window.
        EXPECT_NEAR(m.momentary, -3.01f, 0.05f);
        EXPECT_NEAR(m.short_term, -3.01f, 0.05f);
        EXPECT_NEAR(m.integrated, -3.01f, 0.05f);

        // Once the momentary window has emptied, silence adds nothing to the integrated histogram.
        for (std::size_t i = 0; i < seconds(0.5f); ++i) loudness_meter_push(m, 0.0f, 0.0f);
        // Taken only after half a second of silence, because the 400 ms momentary window still
        // holds some tone until then and can go on adding to the histogram.
        const auto counts = m.bin_count;
        const float integrated = m.integrated;
        // Three seconds are needed to empty the short-term window as well.
        for (std::size_t i = 0; i < seconds(3.0f); ++i) loudness_meter_push(m, 0.0f, 0.0f);
        EXPECT_LE(m.momentary, -70.0f);
        EXPECT_LE(m.short_term, -70.0f);
        EXPECT_EQ(m.bin_count, counts);
        EXPECT_EQ(m.integrated, integrated);
    }
}

TEST(LoudnessMeter, IntegratedStartsOverOnRequest) {
    LoudnessMeter m = loudness_meter_new(RATE);
    for (float x : sine(997.0f, RATE, 48000, 1.0f)) loudness_meter_push(m, x, 0.0f);
    // Makes sure there was a loud reading to discard; otherwise the floor seen after the restart
    // would prove nothing.
    ASSERT_GT(m.integrated, -10.0f);
    loudness_meter_restart_integrated(m);
    EXPECT_EQ(m.integrated, LOUDNESS_FLOOR);
    EXPECT_EQ(m.total_count, 0u);
    // Quieter audio now reads on its own, untouched by the louder past.
    for (float x : sine(997.0f, RATE, 96000, 0.1f)) loudness_meter_push(m, x, 0.0f);
    // A tenth of the amplitude is 20 dB less, so -3.01 becomes -23.01. Any loud block left in the
    // histogram would pull the result up.
    EXPECT_NEAR(m.integrated, -23.0f, 0.1f);
}

// A run stops at the sample that completes a 100 ms block, and runs cut anywhere read what the
// pairs pushed one at a time read, bit for bit.
TEST(LoudnessMeter, RunsStopAtBlockEndsAndMatchPushes) {
    const std::vector<float> l = sine(997.0f, RATE, 20000, 0.7f), r = sine(300.0f, RATE, 20000, 0.2f);
    LoudnessMeter one = loudness_meter_new(RATE), run = loudness_meter_new(RATE);
    for (std::size_t i = 0; i < l.size(); ++i) loudness_meter_push(one, l[i], r[i]);
    std::size_t at = 0;
    // Cuts run 1, 8, 57, 400, 2801 and stay between 1 and 3001. Samples a run did not take are
    // offered again at the start of the next cut.
    for (std::size_t cut = 1; at < l.size(); cut = cut * 7 % 3001 + 1) {
        const std::size_t n = std::min(cut, l.size() - at);
        const std::size_t took =
            loudness_meter_run(run, std::span(l).subspan(at, n), std::span(r).subspan(at, n));
        // A run that took nothing would leave the position where it is and the loop would never
        // end.
        ASSERT_GT(took, 0u);
        at += took;
        if (took < n) {
            EXPECT_EQ(at % run.block_len, 0u) << "stopped at a block's end";
        }
    }
    EXPECT_EQ(run.sum, one.sum);
    EXPECT_EQ(run.count, one.count);
    // Finished blocks must match as well as the one in progress, since the window readings are
    // built from them.
    EXPECT_EQ(run.ring, one.ring);
    EXPECT_EQ(run.short_term, one.short_term);
    EXPECT_EQ(run.integrated, one.integrated);
}

TEST(LiveAnalysis, PublishedEveryQuarterSecondOfTheChosenPoint) {
    LiveRig rig;
    TakeRecorder& take = *rig.take;
    const auto tone = sine(1000.0f, RATE, 48000, 0.5f);
    rig.run(tone, tone);
    EXPECT_EQ(take.analysis_updates.load(), 0u) << "source off";

    take.analysis_source.store(1);
    rig.run(std::vector<float>(tone.begin(), tone.begin() + 11000),
            std::vector<float>(tone.begin(), tone.begin() + 11000));
    EXPECT_EQ(take.analysis_updates.load(), 0u) << "11000 samples: below trunc(0.25 x 48000)";
    // Brings the total to exactly 12000, the length at which a profile is published, so collection
    // has to carry over between separate runs.
    rig.run(std::vector<float>(tone.begin(), tone.begin() + 1000),
            std::vector<float>(tone.begin(), tone.begin() + 1000));
    EXPECT_EQ(take.analysis_updates.load(), 1u);
    std::array<float, PROFILE_VALUES> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = take.analysis_values[i].load();
    const auto p = profile_from_values(values);
    ASSERT_TRUE(p);
    EXPECT_EQ(std::distance(p->bands.begin(), std::ranges::max_element(p->bands)), 13);
    // A sine's peak is the square root of two times its RMS, which is 3.01 dB.
    EXPECT_NEAR(p->crest_db, 3.0f, 0.1f);
    // Another 12000 samples give exactly one more update, so counting began again from zero after
    // the last one.
    rig.run(std::vector<float>(tone.begin(), tone.begin() + 12000),
            std::vector<float>(tone.begin(), tone.begin() + 12000));
    EXPECT_EQ(take.analysis_updates.load(), 2u);

    // The sidechain point without a sidechain hears nothing: the published profile is the default.
    take.analysis_source.store(2);
    rig.run(std::vector<float>(tone.begin(), tone.begin() + 12000),
            std::vector<float>(tone.begin(), tone.begin() + 12000));
    // Updates keep their pace although this point receives no signal, so a reader sees the old
    // profile replaced by defaults and not left standing.
    EXPECT_EQ(take.analysis_updates.load(), 3u);
    EXPECT_EQ(take.analysis_values[live::LEVEL].load(), -100.0f);
    EXPECT_EQ(take.analysis_values[live::SIBILANCE].load(), 7000.0f);
}

}  // namespace
}  // namespace keld
