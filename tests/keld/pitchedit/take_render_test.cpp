// A take captured through the chain and rendered offline: where the capture lands, what it costs
// the audio thread, the render's settings, the vocal alone, the whole chain against the live output,
// and a render cancelled on its own thread.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/pitchedit/take_render.h"
#include "keld/pitchedit/take_render_job.h"
#include "keld/stages/take/take_store.h"
#include "support/alloc_counter.h"
#include "support/signal_measures.h"

namespace keld {
namespace {

constexpr float RATE = 48000.0f;
constexpr double BPM = 120.0;
constexpr std::size_t BLOCK = 512;

// The render's progress and cancel cells, as the shared state holds them.
struct Progress {
    std::atomic<std::uint32_t> per_mille{0};
    std::atomic<std::uint8_t> cancel{0};
    operator TakeRenderProgress() { return {per_mille, cancel}; }
};

std::vector<float> noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(rng);
    return v;
}

// A chain that changes the sound in every way a render could get wrong: filters, dynamics,
// saturation and a reverb tail, with the linear-phase EQ's latency.
Settings busy_chain() {
    Settings s{};
    s.mix = 1.0f;
    s.clean_on = true;
    s.hpf = 100.0f;
    s.clean_mix = 1.0f;
    s.eq_on = true;
    s.eq_linear = true;
    s.eq_mix = 1.0f;
    s.eq[0] = {.on = true, .kind = 0, .freq = 2000.0f, .gain = 6.0f, .q = 1.0f};
    s.dyn_on = true;
    s.comp_thresh = -24.0f;
    s.comp_ratio = 4.0f;
    s.comp_attack = 5.0f;
    s.comp_release = 80.0f;
    s.comp_mix = 1.0f;
    s.tone_on = true;
    s.drive = 0.5f;
    s.tone_mix = 1.0f;
    s.space_on = s.rev_on = true;
    s.rev_mix = 0.3f;
    s.rev_size = 0.5f;
    s.pitch_edit_on = true;
    return s;
}

// Plays `in` (mono) through `e` from song position `start` (samples) in host blocks, the output's
// left and right interleaved.
std::vector<float> play(ChainEngine& e, const Settings& s, const std::vector<float>& in,
                        std::uint64_t start) {
    std::vector<float> out;
    std::vector<float> l(BLOCK), r(BLOCK);
    for (std::size_t at = 0; at < in.size(); at += BLOCK) {
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), BLOCK, l.begin());
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), BLOCK, r.begin());
        const double beats = static_cast<double>(start + at) / RATE * BPM / 60.0;
        chain_process(e, l, r, std::nullopt, s, BPM, beats);
        for (std::size_t k = 0; k < BLOCK; ++k) {
            out.push_back(l[k]);
            out.push_back(r[k]);
        }
    }
    return out;
}

TEST(TakeCapture, RecordsTheInputOrASectionsOutputAtTheSongPosition) {
    struct Case {
        const char* name;
        std::uint8_t at;
        float want;  // the recorded level of a constant 0.25 input
    };
    // Input gain +6 dB: the input tap records the host's samples, a section tap what the chain
    // made of them by then.
    constexpr std::array cases{Case{"input", TAKE_AT_INPUT, 0.25f},
                               Case{"after cleanup", section::CLEANUP, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        const auto take = take_recorder_new();
        e.take = take.get();
        Settings s{};
        s.input_db = 20.0f * std::log10(2.0f);
        s.capture_on = true;
        s.capture_at = c.at;
        const std::vector<float> in(40 * BLOCK, 0.25f);
        play(e, s, in, 96000);  // two seconds into the song
        EXPECT_EQ(take->store.start.load(), 96000u);
        EXPECT_EQ(take->store.end.load(), 96000u + in.size());
        EXPECT_EQ(take->store.capture_point.load(), c.at);
        EXPECT_EQ(take_pair_at(take->store, 95999).left, 0.0f);
        // Once the input gain has glided to its target.
        EXPECT_NEAR(take_pair_at(take->store, 96000 + in.size() - 1).left, c.want, 1e-3f);
    }
}

TEST(TakeCapture, ALateSectionsOutputIsRecordedAndRenderedWhereItWasSung) {
    // The linear-phase EQ delays the chain by 3072 samples: what leaves it is recorded at the song
    // position the click was sung at, and the render of the rest of the chain puts it back there.
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    const auto take = take_recorder_new();
    e.take = take.get();
    Settings s{};
    s.mix = 1.0f;
    s.eq_on = s.eq_linear = true;
    s.eq_mix = 1.0f;
    s.capture_on = true;
    s.capture_at = section::EQ;
    constexpr std::size_t CLICK = 20000;
    std::vector<float> in(60 * BLOCK, 0.0f);
    in[CLICK] = 0.5f;
    play(e, s, in, 0);
    ASSERT_GE(chain_latency(e), 3072u);
    const auto loudest = [](const std::vector<float>& stereo, std::size_t frames) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < frames; ++k) {
            if (std::fabs(stereo[2 * k]) > std::fabs(stereo[2 * at])) at = k;
        }
        return at;
    };
    std::vector<float> recorded;
    for (std::uint64_t p = 0; p < in.size(); ++p) {
        const StereoSample x = take_pair_at(take->store, p);
        recorded.push_back(x.left);
        recorded.push_back(x.right);
    }
    EXPECT_EQ(loudest(recorded, in.size()), CLICK);

    Progress progress;
    const auto out = render_take(take->store, take->cells, {.choice = TAKE_RENDER_FULL, .live = s}, progress);
    ASSERT_TRUE(out);
    EXPECT_EQ(loudest(out->audio, in.size()), CLICK);
    EXPECT_NEAR(out->audio[2 * CLICK], 0.5f, 0.05f);
}

TEST(TakeCapture, NothingIsRecordedWithoutATransportOrBeforeTheSongStart) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    const auto take = take_recorder_new();
    e.take = take.get();
    Settings s{};
    s.capture_on = true;
    s.capture_at = TAKE_AT_INPUT;
    std::vector<float> l(BLOCK, 0.25f), r = l;
    chain_process(e, l, r, std::nullopt, s, BPM, std::nullopt);
    chain_process(e, l, r, std::nullopt, s, BPM, -1.0);
    chain_process(e, l, r, std::nullopt, s, 0.0, 4.0);
    EXPECT_FALSE(take_has_audio(take->store));
}

TEST(TakeCapture, CapturingBlocksAllocateOnlyForANewPage) {
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    const auto take = take_recorder_new();
    e.take = take.get();
    Settings s = busy_chain();
    s.capture_on = true;
    s.capture_at = section::EQ;
    const auto in = noise(BLOCK, 1);
    std::vector<float> l(BLOCK), r(BLOCK);
    std::size_t allocations = 0;
    constexpr std::size_t BLOCKS = 300;  // 2.3 pages of 65536 frames
    for (std::size_t b = 0; b < BLOCKS; ++b) {
        l = in;
        r = in;
        const double beats = static_cast<double>(b * BLOCK) / RATE * BPM / 60.0;
        const test::AllocationCounter count;
        chain_process(e, l, r, std::nullopt, s, BPM, beats);
        allocations += count.count();
    }
    EXPECT_EQ(allocations, 3u) << "one page each for pages 0, 1 and 2, and nothing else";
}

TEST(TakeSettings, TheChoiceAndTheCapturePointPickTheSections) {
    Settings live = busy_chain();
    live.tune.enabled = true;
    live.input_db = 3.0f;
    live.auto_center = true;
    live.mix = 0.5f;
    live.capture_on = live.cpu_probe = true;
    live.pitch_edit_on = false;
    live.mic_on = true;
    live.restore.noise = true;

    const Settings whole = take_settings_snapshot(live, TAKE_RENDER_FULL, 0, TAKE_AT_INPUT);
    EXPECT_TRUE(whole.eq_on && whole.rev_on && whole.tune.enabled);
    EXPECT_EQ(whole.mix, 0.5f);
    EXPECT_TRUE(whole.auto_center);
    EXPECT_TRUE(whole.pitch_edit_on);
    EXPECT_TRUE(whole.mic_on && whole.restore.noise);
    EXPECT_FALSE(whole.capture_on || whole.cpu_probe);

    const Settings vocal = take_settings_snapshot(live, TAKE_RENDER_VOCAL, 0, TAKE_AT_INPUT);
    EXPECT_FALSE(vocal.clean_on || vocal.eq_on || vocal.dyn_on || vocal.tone_on || vocal.rev_on ||
                 vocal.tune.enabled);
    EXPECT_EQ(vocal.mix, 1.0f);
    EXPECT_FALSE(vocal.auto_center);

    // Captured after the EQ (the default order begins cleanup, EQ): those two are in the take.
    const Settings after_eq = take_settings_snapshot(live, TAKE_RENDER_FULL, 0, section::EQ);
    EXPECT_FALSE(after_eq.clean_on || after_eq.eq_on);
    EXPECT_TRUE(after_eq.dyn_on && after_eq.tone_on && after_eq.rev_on);
    EXPECT_EQ(after_eq.input_db, 0.0f);
    EXPECT_FALSE(after_eq.mic_on || after_eq.restore.noise) << "the input stage is in the take too";

    const std::uint64_t tone_and_reverb = (1u << section::TONE) | (1u << section::REVERB);
    const Settings custom = take_settings_snapshot(live, TAKE_RENDER_CUSTOM, tone_and_reverb, TAKE_AT_INPUT);
    EXPECT_TRUE(custom.tone_on && custom.rev_on);
    EXPECT_FALSE(custom.eq_on || custom.dyn_on || custom.clean_on || custom.tune.enabled);
    EXPECT_EQ(custom.input_db, 3.0f);
}

TEST(TakeRender, NoTakeRendersNothing) {
    const auto take = take_recorder_new();
    Progress progress;
    EXPECT_FALSE(render_take(take->store, take->cells, {}, progress));
    EXPECT_EQ(progress.per_mille.load(), 0u);
}

TEST(TakeRender, TheVocalAloneComesOutWhereItWasSung) {
    // A click in a quiet take, captured at the input: the tuner's latency is taken off again.
    const auto take = take_recorder_new();
    constexpr std::uint64_t START = 48000, CLICK = 60000, END = 72000;
    for (std::uint64_t p = START; p < END; ++p) take_write(take->store, p, p == CLICK ? 0.8f : 0.0f, 0.0f);
    Progress progress;
    const auto out = render_take(take->store, take->cells, {.choice = TAKE_RENDER_VOCAL}, progress);
    ASSERT_TRUE(out);
    EXPECT_EQ(progress.per_mille.load(), 1000u);
    EXPECT_EQ(out->take_start, START);
    EXPECT_EQ(out->sample_rate, RATE);
    ASSERT_EQ(out->audio.size(), 2 * (END + static_cast<std::uint64_t>(0.25 * RATE)));
    std::size_t loudest = 0;
    for (std::size_t k = 0; k < out->audio.size() / 2; ++k) {
        if (std::fabs(out->audio[2 * k]) > std::fabs(out->audio[2 * loudest])) loudest = k;
    }
    EXPECT_EQ(loudest, CLICK);
    // Mid 0.4 and side 0.4: the click is all left.
    EXPECT_NEAR(out->audio[2 * CLICK], 0.8f, 1e-3f);
    EXPECT_NEAR(out->audio[2 * CLICK + 1], 0.0f, 1e-3f);
}

TEST(TakeRender, AMutedStepIsSilentInTheVocalRender) {
    const auto take = take_recorder_new();
    for (std::uint64_t p = 0; p < 24000; ++p) take_write(take->store, p, 0.5f, 0.5f);
    // Steps of 1500 samples at 120 BPM: -6 dB on steps 4 and 5 (samples 6000 .. 8999), muted on
    // steps 8 and 9 (12000 .. 14999); the gain glides with a 5 ms time constant.
    take->cells.gain[4] = take->cells.gain[5] = -6.0f;
    take->cells.gain[8] = take->cells.gain[9] = -150.0f;
    Progress progress;
    const auto out = render_take(take->store, take->cells, {.choice = TAKE_RENDER_VOCAL}, progress);
    ASSERT_TRUE(out);
    EXPECT_NEAR(out->audio[2 * 3000], 0.5f, 1e-3f);
    EXPECT_NEAR(out->audio[2 * 8500], 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-3f);
    EXPECT_NEAR(out->audio[2 * 14500], 0.0f, 1e-3f);
    EXPECT_NEAR(out->audio[2 * 20000], 0.5f, 1e-3f);
}

// The frequency of the left channel of interleaved `audio` over [from, to).
double measured_hz(const std::vector<float>& audio, std::size_t from, std::size_t to) {
    std::vector<float> left(to - from);
    for (std::size_t i = from; i < to; ++i) left[i - from] = audio[2 * i];
    return test::measured_hz(left, RATE);
}

TEST(TakeRender, TheVocalRenderSingsTheEditsAndMovesTheWords) {
    // A sung 220 Hz with an octave up drawn on steps 16 .. 23 (samples 24000 .. 35999).
    const auto take = take_recorder_new();
    constexpr std::uint64_t END = 48000;
    for (std::uint64_t p = 0; p < END; ++p) {
        const double ph = 2.0 * 3.141592653589793 * 220.0 * static_cast<double>(p) / RATE;
        const auto x = static_cast<float>(0.25 * (std::sin(ph) + 0.5 * std::sin(2 * ph)));
        take_write(take->store, p, x, x);
    }
    for (std::size_t step = 16; step < 24; ++step) take->cells.edit[step] = 12.0f;
    Progress progress;
    const auto edited = render_take(take->store, take->cells, {.choice = TAKE_RENDER_VOCAL}, progress);
    ASSERT_TRUE(edited);
    EXPECT_NEAR(measured_hz(edited->audio, 6000, 18000), 220.0, 2.0);
    EXPECT_NEAR(measured_hz(edited->audio, 28000, 34000), 440.0, 4.0);

    // The same take with the word [12000, 14400) moved 100 ms later (22 whole periods, so it adds
    // in phase): a gap at its old place and twice the level at its new one.
    const auto shift = static_cast<std::int64_t>(0.1 * RATE);
    TakeRenderRequest moved{.choice = TAKE_RENDER_VOCAL};
    moved.timing = TakeTiming{.samples = {{.start = 12000, .end = 14400, .shift = shift}},
                              .steps = {{.start = 8, .end = 9, .shift = 3}}};
    const auto late = render_take(take->store, take->cells, moved, progress);
    ASSERT_TRUE(late);
    const auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0.0f;
        for (std::size_t k = from; k < to; ++k) p = std::max(p, std::fabs(late->audio[2 * k]));
        return p;
    };
    EXPECT_LT(peak(12300, 14100), 0.01f) << "the word's old place";
    EXPECT_GT(peak(17100, 18900), 0.6f) << "the word over the take at its new place";
    EXPECT_NEAR(peak(20000, 22000), 0.325f, 0.01f) << "the take after it";
}

TEST(TakeRender, TheWholeChainSoundsAsItDidLiveWithoutItsLatency) {
    // Capture the input while the live engine plays the busy chain, then render the whole chain:
    // the render is the live output moved back by the chain's latency.
    ChainEngine live = chain_engine_new(RATE, 0, 0);
    const auto take = take_recorder_new();
    live.take = take.get();
    Settings s = busy_chain();
    s.capture_on = true;
    s.capture_at = TAKE_AT_INPUT;
    const std::vector<float> in = noise(60 * BLOCK, 2);
    const std::vector<float> heard = play(live, s, in, 0);
    const std::uint32_t latency = chain_latency(live);
    ASSERT_GE(latency, 3072u);

    Progress progress;
    const auto out = render_take(take->store, take->cells, {.choice = TAKE_RENDER_FULL, .live = s}, progress);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->audio.size(), 2 * (in.size() + static_cast<std::size_t>(6 * RATE)));
    float worst = 0.0f, loudest = 0.0f;
    for (std::size_t k = 0; k + latency < in.size(); ++k) {
        worst = std::max(worst, std::fabs(out->audio[2 * k] - heard[2 * (k + latency)]));
        loudest = std::max(loudest, std::fabs(out->audio[2 * k]));
    }
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LT(worst, 1e-5f);
    // The reverb rings on after the take.
    EXPECT_GT(std::fabs(out->audio[2 * (in.size() + 2000)]), 1e-5f);
}

TEST(TakeRender, ARenderThreadGoingAwayCancelsAndJoinsKeepingTheOldPreview) {
    auto take = take_recorder_new();
    const auto in = noise(BLOCK, 3);
    for (std::uint64_t p = 0; p < 60 * 48000; ++p) take_write(take->store, p, in[p % BLOCK], in[p % BLOCK]);
    std::atomic<std::uint32_t> per_mille{0};
    std::atomic<std::uint8_t> busy{1}, cancel{0}, playing{1};
    TakeHolder preview;
    const auto old = std::make_shared<const RenderedTake>(RenderedTake{.audio = {1.0f, 1.0f}});
    preview.take = old;
    TakeExportSlot exported;
    exported.last = TakeExport{"old.wav", 7};
    {
        TakeRenderThread thread(cancel);
        const TakeRenderJob job{.request = {.choice = TAKE_RENDER_FULL, .live = busy_chain()},
                                .folder = "/nonexistent"};
        ASSERT_TRUE(thread.start([&] {
            take_render_worker(*take, job, thread.render,
                               {per_mille, busy, cancel, playing, preview, exported});
        }));
        while (per_mille.load() < 5) std::this_thread::yield();
    }  // destroyed mid-render, as when the instance goes
    EXPECT_EQ(cancel.load(), 1);
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(playing.load(), 1) << "a cancelled render leaves playback alone";
    EXPECT_EQ(preview.take, old);
    EXPECT_EQ(exported.last->path, "old.wav");
    EXPECT_LT(per_mille.load(), 500u) << "the render stopped well before the end";
}

}  // namespace
}  // namespace keld
