// The render job around the take render: the fingerprint's hash, the word timing segments, and the
// worker with a fake render (what it keeps, writes and reports).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "keld/pitchedit/take_export.h"
#include "keld/pitchedit/take_render_job.h"
#include "support/temp_user_folders.h"

namespace keld {
namespace {

std::uint64_t sip(std::string_view text) {
    SipHash13 h;
    h.add({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return h.finish();
}

TEST(TakeRenderJob, SipHashMatchesAnIndependentImplementation) {
    // Python 3.11's bytes hash is SipHash-1-3; with PYTHONHASHSEED=0 both keys are zero.
    EXPECT_EQ(sip("abc"), 13851880170939887858ull);
    EXPECT_EQ(sip("ZT KELD fingerprint"), 18395718125140062204ull);
    SipHash13 pieces;
    for (std::uint8_t b = 0; b < 15; ++b) pieces.add({&b, 1});
    EXPECT_EQ(pieces.finish(), 17514137373579004394ull);
}

struct Take {
    std::unique_ptr<TakeRecorder> rec = take_recorder_new();
    Take() {
        rec->store.sample_rate = 48000.0f;
        rec->store.tempo = 120.0f;  // a step is 1/32 s: 1500 samples
        rec->store.start = 0;
        rec->store.end = 48000 * 4;
        // Notes of 16 steps at 0, 16, 32 and 48 (pitches apart, so each is a note).
        for (std::size_t s = 0; s < 64; ++s)
            rec->cells.captured[s].store(60.0f + 2.0f * static_cast<float>(s / 16));
    }
};

TEST(TakeRenderJob, FingerprintFollowsEveryInput) {
    Take t;
    const std::vector<StepValue> none;
    const std::uint64_t base = take_fingerprint(0, t.rec->store, t.rec->cells, none, {});
    EXPECT_EQ(base, take_fingerprint(0, t.rec->store, t.rec->cells, none, {}));
    EXPECT_NE(base, take_fingerprint(1, t.rec->store, t.rec->cells, none, {}));
    EXPECT_NE(base, take_fingerprint(0, t.rec->store, t.rec->cells, std::vector<StepValue>{{16, 0.01f}}, {}));
    EXPECT_NE(base, take_fingerprint(0, t.rec->store, t.rec->cells, none, "Settings { mix: 1 }"));
    t.rec->cells.edit[20].store(1.0f);
    const std::uint64_t edited = take_fingerprint(0, t.rec->store, t.rec->cells, none, {});
    EXPECT_NE(base, edited);
    t.rec->cells.word_fx[20].store(1);
    EXPECT_NE(edited, take_fingerprint(0, t.rec->store, t.rec->cells, none, {}));
}

TEST(TakeRenderJob, WordTimingSegments) {
    Take t;
    // Shifts all below 1e-5 s: nothing moves.
    auto timing =
        word_timing_segments(t.rec->store, t.rec->cells, std::vector<StepValue>{{16, 9e-6f}, {32, -9e-6f}});
    EXPECT_TRUE(timing.samples.empty());
    EXPECT_TRUE(timing.steps.empty());
    // A shift not at a note's first step moves nothing.
    timing = word_timing_segments(t.rec->store, t.rec->cells, std::vector<StepValue>{{17, 0.1f}});
    EXPECT_TRUE(timing.samples.empty());

    // Two touching neighbours moved: each segment stays clear of the other note.
    timing =
        word_timing_segments(t.rec->store, t.rec->cells, std::vector<StepValue>{{16, 0.1f}, {32, -0.05f}});
    ASSERT_EQ(timing.samples.size(), 2u);
    const TimingSegment a = timing.samples[0], b = timing.samples[1];
    EXPECT_EQ(a.start, 24000u);  // the notes touch: no lead into the previous one
    EXPECT_EQ(a.end, 48000u);    // 30 ms past would reach into the next note
    EXPECT_EQ(a.shift, 4800);
    EXPECT_EQ(b.start, 48000u);  // 60 ms before would reach into the previous note
    EXPECT_EQ(b.end, 72000u);
    EXPECT_EQ(b.shift, -2400);
    EXPECT_LE(a.end, b.start);
    ASSERT_EQ(timing.steps.size(), 2u);
    EXPECT_EQ(timing.steps[0].start, 16u);
    EXPECT_EQ(timing.steps[0].end, 31u);
    EXPECT_EQ(timing.steps[0].shift, 3);  // 0.1 s at 120 BPM is 3.2 steps
    EXPECT_EQ(timing.steps[1].shift, -2);
    // The last note moves with its tail free.
    timing = word_timing_segments(t.rec->store, t.rec->cells, std::vector<StepValue>{{48, 0.01f}});
    ASSERT_EQ(timing.samples.size(), 1u);
    EXPECT_EQ(timing.samples[0].end, 96000u + 1440u);
}

struct Cells {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<std::uint8_t> busy{1}, cancel{0}, playing{1};
    TakeHolder preview;
    TakeExportSlot exported;
    TakeRenderCells refs() { return {progress, busy, cancel, playing, preview, exported}; }
};

TEST(TakeRenderJob, WorkerKeepsTheRenderWritesTheWavAndReportsAFailedWrite) {
    test::TempUserFolders folders("take_render_job_worker");
    Take t;
    Cells c;
    const std::vector<float> audio = {0.5f, -0.5f, 0.25f, -0.25f};
    struct {
        std::size_t samples = 0;
    } seen;
    const TakeRenderFn fake = [&](const TakeRecorder&, const TakeRenderRequest& r, TakeRenderProgress p) {
        seen.samples = r.timing ? r.timing->samples.size() : 0;
        p.per_mille.store(1000);
        return std::optional<RenderedTake>(
            RenderedTake{.choice = r.choice, .audio = audio, .take_start = 0, .sample_rate = 48000.0f});
    };
    const TakeRenderJob job{.request = {.choice = TAKE_RENDER_VOCAL},
                            .shifts = {{16, 0.1f}},
                            .fingerprint = 42,
                            .folder = folders.root()};
    take_render_worker(*t.rec, job, fake, c.refs());
    EXPECT_EQ(seen.samples, 1u) << "the job's shifts become the render's word timing";
    EXPECT_EQ(c.busy.load(), 0);
    EXPECT_EQ(c.playing.load(), 0);
    ASSERT_TRUE(c.preview.take);
    EXPECT_EQ(c.preview.take->audio, audio);
    ASSERT_TRUE(c.exported.last);
    EXPECT_EQ(c.exported.last->path, folders.root() / "ZT KELD Pitch Edit - Vocal 001.wav");
    EXPECT_EQ(c.exported.last->fingerprint, 42u);
    EXPECT_EQ(std::filesystem::file_size(c.exported.last->path), WAV_HEADER_BYTES + 16);

    // A folder that takes no files: the preview is still replaced, the export stays, a message waits.
    const auto first = c.preview.take;
    c.busy = 1;
    TakeRenderJob bad = job;
    bad.folder = folders.root() / "missing";
    bad.fingerprint = 43;
    take_render_worker(*t.rec, bad, fake, c.refs());
    EXPECT_NE(c.preview.take, first);
    EXPECT_EQ(c.exported.last->fingerprint, 42u);
    EXPECT_NE(c.exported.failure.find("missing"), std::string::npos) << c.exported.failure;
    EXPECT_EQ(c.busy.load(), 0);

    // Nothing rendered (cancelled): only busy clears.
    c.busy = 1;
    c.playing = 1;
    take_render_worker(
        *t.rec, job, [](auto&&...) { return std::optional<RenderedTake>(); }, c.refs());
    EXPECT_EQ(c.busy.load(), 0);
    EXPECT_EQ(c.playing.load(), 1);
}

}  // namespace
}  // namespace keld
