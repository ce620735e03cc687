// The tune and pitch-edit sections as the chain runs them: the pitch-edit tuner's latency while it
// stands apart, the edit and gain cells heard at their steps in both places, the captured pitch,
// and reset and steady blocks without allocation.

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

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_frame.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/stages/take/take_recorder.h"
#include "keld/stages/tuner/scale_notes.h"
#include "support/alloc_counter.h"
#include "support/signal_measures.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
constexpr std::size_t STEP = 1500;  // a 1/16 beat at 120 BPM and 48 kHz
constexpr double NO_EDIT = std::numeric_limits<double>::quiet_NaN();

// Pitch edit directly after tune (the default), or at the very start of the chain.
constexpr ChainOrder EDIT_FIRST{12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10};

std::vector<float> voice_tone(float hz, std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double ph = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / RATE;
        v[i] = 0.25f * static_cast<float>(std::sin(ph) + 0.5 * std::sin(2 * ph) + 0.25 * std::sin(3 * ph));
    }
    return v;
}

double peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(static_cast<double>(x[i])));
    return p;
}

Settings tune_settings(const ChainOrder& order) {
    Settings s{};
    s.mix = 1.0f;
    s.order = order;
    s.pitch_edit_on = true;
    s.tune.enabled = true;
    s.tune.mask = scale_note_mask(0, 1);
    s.tune.speed = 100.0f;
    s.tune.amount = 1.0f;
    s.tune_mix = 1.0f;
    return s;
}

// Runs `in` from song position 0 at 120 BPM in blocks of 512, the left channel out.
std::vector<float> run(ChainEngine& e, const Settings& s, const std::vector<float>& in) {
    std::vector<float> out;
    constexpr std::size_t BLOCK = 512;
    for (std::size_t at = 0; at < in.size(); at += BLOCK) {
        const std::size_t n = std::min(BLOCK, in.size() - at);
        std::vector<float> l(in.begin() + at, in.begin() + at + n), r = l;
        chain_process(e, l, r, std::nullopt, s, 120.0, static_cast<double>(at) / RATE * 2.0);
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

TEST(TuneSections, PitchEditApartFromTuneAddsItsTunerLatency) {
    struct Case {
        std::uint64_t mode;
        std::uint32_t added;
    };
    constexpr std::array cases{Case{0, 1673}, Case{1, 1115}, Case{2, 711}, Case{3, 0}, Case{4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChainEngine e = chain_engine_new(RATE, c.mode, 0);
        Settings s = tune_settings(DEFAULT_ORDER);
        std::vector<float> l(256, 0.0f), r = l;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        const std::uint32_t together = chain_latency(e);
        s.order = EDIT_FIRST;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        EXPECT_EQ(chain_latency(e) - together, c.added);
    }
}

TEST(TuneSections, EditCellsAreSungAtTheirStepsInBothPlaces) {
    // A on the key; steps 8 .. 23 carry an edit. Right after tune the main tuner sings it; apart,
    // the main tuner leaves those steps alone and the pitch-edit tuner sings them. Gain -100 dB
    // at steps 32 .. 35 mutes the lead either way.
    struct Case {
        const char* name;
        ChainOrder order;
        double edit;
        double want_hz;
    };
    const std::array cases{
        Case{"after tune, two up", DEFAULT_ORDER, 2.0, 440.0 * std::exp2(2.0 / 12.0)},
        Case{"after tune, no edit", DEFAULT_ORDER, NO_EDIT, 440.0},
        Case{"apart, two up", EDIT_FIRST, 2.0, 440.0 * std::exp2(2.0 / 12.0)},
        Case{"apart, three down", EDIT_FIRST, -3.0, 440.0 * std::exp2(-3.0 / 12.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto take = take_recorder_new();
        for (std::size_t k = 8; k < 24; ++k) take->cells.edit[k].store(static_cast<float>(c.edit));
        for (std::size_t k = 32; k < 36; ++k) take->cells.gain[k].store(-100.0f);
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        e.take = take.get();
        const std::vector<float> out = run(e, tune_settings(c.order), voice_tone(440.0f, 40 * STEP));
        const auto hz_over = [&](std::size_t from, std::size_t to) {
            return test::measured_hz(std::span(out).subspan(from, to - from), RATE);
        };
        EXPECT_NEAR(1200.0 * std::log2(hz_over(12 * STEP, 24 * STEP) / c.want_hz), 0.0, 5.0);
        EXPECT_NEAR(1200.0 * std::log2(hz_over(24 * STEP + 4000, 32 * STEP) / 440.0), 0.0, 5.0)
            << "back on the key after the edit";
        // Apart, the muted stretch comes out one tuner latency later, behind the main tuner.
        EXPECT_LT(peak(out, 32 * STEP + 1673 + 2000, 36 * STEP - 200), 1e-3) << "gain -100 dB mutes the lead";
        EXPECT_GT(peak(out, 36 * STEP + 3000, 40 * STEP), 0.2);
    }
}

TEST(TuneSections, RunsReadTheEditCellsAsEachSampleReadsThem) {
    // Edit gains and a shift at some steps, in blocks of changing length that start and end inside
    // steps: an engine whose every eighth block is profiled (run sample by sample, each sample
    // reading its cells) gives what one running every block by sections gives, to the bit.
    auto take_a = take_recorder_new(), take_b = take_recorder_new();
    for (auto* take : {take_a.get(), take_b.get()}) {
        for (std::size_t k = 3; k < 6; ++k) take->cells.gain[k].store(-6.0f);
        take->cells.gain[9].store(-100.0f);
        take->cells.gain[10].store(2.0f);
        take->cells.edit[12].store(1.0f);
    }
    ChainEngine a = chain_engine_new(RATE, 0, 0), b = chain_engine_new(RATE, 0, 0);
    a.take = take_a.get();
    b.take = take_b.get();
    Settings s = tune_settings(DEFAULT_ORDER), profiled = s;
    profiled.cpu_probe = true;
    const std::vector<float> in = voice_tone(440.0f, 16 * STEP);
    std::size_t by_sample = 0;
    for (std::size_t at = 0, len = 333, block = 1; at < in.size();
         at += len, len = len * 5 % 1021 + 100, ++block) {
        const std::size_t n = std::min(len, in.size() - at);
        std::vector<float> la(in.begin() + at, in.begin() + at + n), ra = la, lb = la, rb = la;
        const double position = static_cast<double>(at) / RATE * 2.0;
        chain_process(a, la, ra, std::nullopt, s, 120.0, position);
        chain_process(b, lb, rb, std::nullopt, profiled, 120.0, position);
        ASSERT_EQ(test::first_difference(la, lb), std::nullopt) << "block at " << at;
        ASSERT_EQ(test::first_difference(ra, rb), std::nullopt) << "block at " << at;
        by_sample += block % frame::PROFILE_EVERY == 0;
    }
    EXPECT_GT(by_sample, 2u);
}

TEST(TuneSections, CaptureWritesTheSungPitchOfEachStep) {
    auto take = take_recorder_new();
    ChainEngine e = chain_engine_new(RATE, 1, 0);
    e.take = take.get();
    Settings s = tune_settings(DEFAULT_ORDER);
    s.capture_on = true;
    s.pitch_edit_on = false;  // capture needs no pitch edits
    std::vector<float> in = voice_tone(452.0f, 4 * STEP);
    std::fill(in.begin() + 3 * STEP, in.end(), 0.0f);  // silence from step 3
    run(e, s, in);
    const float sung = 69.0f + 12.0f * std::log2(452.0f / 440.0f);
    EXPECT_NEAR(take->cells.captured[1].load(), sung, 0.02f);
    EXPECT_NEAR(take->cells.captured[2].load(), sung, 0.02f);
    EXPECT_EQ(take->cells.captured[3].load(), 0.0f) << "unvoiced";
    EXPECT_EQ(take->cells.captured[5].load(), 0.0f) << "never reached";
}

TEST(TuneSections, StemsComeLaterByWhatTheSectionsAfterTuneAdd) {
    // A voice a fifth up; a section with latency after tune delays the main output, and the stem
    // comes exactly that much later too.
    struct Case {
        const char* name;
        ChainOrder order;
        bool linear_eq;
        std::uint32_t added;
    };
    constexpr ChainOrder EQ_AFTER{0, 2, 3, 12, 1, 4, 13, 5, 6, 7, 8, 9, 10};
    constexpr ChainOrder EDIT_AFTER_TONE{0, 1, 2, 3, 4, 12, 13, 5, 6, 7, 8, 9, 10};
    const std::array cases{Case{"linear-phase EQ", EQ_AFTER, true, 3072},
                           Case{"pitch edit apart", EDIT_AFTER_TONE, false, 1673}};
    const std::vector<float> in = voice_tone(440.0f, 24 * 512);  // whole blocks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::vector<float>, 2> stems;
        std::array<std::uint32_t, 2> latency{};
        for (const bool later : {false, true}) {
            Settings s = tune_settings(later ? c.order : DEFAULT_ORDER);
            s.eq_on = true;
            s.eq_linear = later && c.linear_eq;
            s.eq_mix = 1.0f;
            s.tune.harm_enabled = true;
            s.tune.harm[0] = {.on = true, .interval = 7, .level = 1.0f};
            s.harm_mix = s.harm_sec = 1.0f;
            ChainEngine e = chain_engine_new(RATE, 0, 0);
            e.stem_outputs_on = true;
            std::vector<float>& stem = stems[later ? 1 : 0];
            for (std::size_t at = 0; at < in.size(); at += 512) {
                std::vector<float> l(in.begin() + at, in.begin() + at + 512), r = l;
                chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
                const auto left = harmony_stem(e, 0, 0, 512);
                stem.insert(stem.end(), left.begin(), left.end());
            }
            latency[later ? 1 : 0] = chain_latency(e);
        }
        ASSERT_EQ(latency[1] - latency[0], c.added);
        double peak = 0.0, worst = 0.0;
        for (std::size_t i = 0; i + c.added < in.size(); ++i) {
            peak = std::max(peak, std::fabs(static_cast<double>(stems[0][i])));
            worst = std::max(worst, std::fabs(static_cast<double>(stems[1][i + c.added] - stems[0][i])));
        }
        EXPECT_GT(peak, 0.05) << "the voice sings into its stem";
        EXPECT_LT(worst, 1e-6);
    }
    EXPECT_EQ(harmony_stem(chain_engine_new(RATE, 4, 1), 0, 0, 512).size(), 0u) << "copies have none";
}

TEST(TuneSections, AStemReadsSilentOnlyWhileItHoldsNothingButPlusZero) {
    // Two voices sing, the input stops until the bus rests, then they sing again, in blocks of
    // changing length: after every block the engine ran (a sleeping one leaves its stems as they
    // were), each stem is read silent exactly when all it holds is +0.
    Settings s = tune_settings(DEFAULT_ORDER);
    s.tune.harm_enabled = true;
    s.tune.harm[0] = {.on = true, .interval = 7, .level = 1.0f};
    s.tune.harm[1] = {.on = true, .interval = 4, .level = 0.5f};
    s.harm_mix = s.harm_sec = 1.0f;
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    e.stem_outputs_on = true;
    const std::vector<float> sung = voice_tone(330.0f, 48000);
    std::vector<float> in = sung;
    in.resize(in.size() + 48000, 0.0f);
    in.insert(in.end(), sung.begin(), sung.end());
    std::array<std::size_t, 2> silent_blocks{}, sounding_blocks{};
    for (std::size_t at = 0, len = 512; at < in.size(); at += len, len = len * 7 % 1021 + 64) {
        const std::size_t n = std::min(len, in.size() - at);
        std::vector<float> l(in.begin() + at, in.begin() + at + n), r = l;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        if (e.asleep) continue;
        for (std::size_t k = 0; k < HARMONY_VOICES; ++k) {
            for (std::size_t c = 0; c < 2; ++c) {
                const auto stem = harmony_stem(e, k, c, n);
                const bool zeros =
                    std::ranges::all_of(stem, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; });
                ASSERT_EQ(harmony_stem_silent(e, k, c), zeros) << "voice " << k << ", block at " << at;
                if (k < 2) ++(zeros ? silent_blocks : sounding_blocks)[k];
            }
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_GT(silent_blocks[k], 0u) << "voice " << k << " rests between the phrases";
        EXPECT_GT(sounding_blocks[k], 0u) << "voice " << k << " sings";
    }
}

TEST(TuneSections, ThroatAndNasalColourTheLead) {
    // Tune off, so the lead is the delayed input: throat lifts 450 Hz by about 6 dB, nasal 1100 Hz
    // by about 8 dB, and a negative throat cuts 450 Hz by about 4 dB.
    struct Case {
        float hz, throat, nasal, want_db;
    };
    constexpr std::array cases{Case{450.0f, 1.0f, 0.0f, 6.0f}, Case{1100.0f, 0.0f, 1.0f, 8.0f},
                               Case{450.0f, -1.0f, 0.0f, -4.0f}};
    const auto rms = [](const std::vector<float>& x) {
        double sum = 0.0;
        for (std::size_t i = x.size() / 2; i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
        return std::sqrt(sum / static_cast<double>(x.size() / 2));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz, throat " << c.throat << ", nasal " << c.nasal);
        std::vector<float> in(24000);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = 0.1f * static_cast<float>(
                               std::sin(2.0 * std::numbers::pi * c.hz * static_cast<double>(i) / RATE));
        Settings s = tune_settings(DEFAULT_ORDER);
        s.tune.enabled = false;
        ChainEngine plain = chain_engine_new(RATE, 1, 0);
        const double before = rms(run(plain, s, in));
        s.throat = c.throat;
        s.nasal = c.nasal;
        ChainEngine coloured = chain_engine_new(RATE, 1, 0);
        const double after = rms(run(coloured, s, in));
        EXPECT_NEAR(20.0 * std::log10(after / before), c.want_db, 0.5);
    }
}

TEST(TuneSections, ResetAndSteadyBlocksAllocateNothing) {
    auto take = take_recorder_new();
    ChainEngine e = chain_engine_new(RATE, 0, 0);
    e.take = take.get();
    Settings s = tune_settings(EDIT_FIRST);
    s.capture_on = true;
    s.tune.harm_enabled = true;
    s.harm_mix = s.harm_sec = 1.0f;
    s.harm_room = 3;
    s.harm_room_m = 8.0f;
    s.harm_motion = 1;
    s.harm_motion_size = 0.5f;
    for (std::size_t i = 0; i < 7; ++i)
        s.tune.harm[i] = {.on = true, .interval = static_cast<std::int32_t>(i) + 1, .level = 0.5f};
    for (std::size_t k = 0; k < 4; ++k) take->cells.edit[k].store(1.0f);
    const std::vector<float> in = voice_tone(300.0f, 512);
    std::vector<float> l(512), r(512);
    const auto blocks = [&](int n) {
        for (int b = 0; b < n; ++b) {
            std::copy(in.begin(), in.end(), l.begin());
            std::copy(in.begin(), in.end(), r.begin());
            chain_process(e, l, r, std::nullopt, s, 120.0, b * 512.0 / RATE * 2.0);
        }
    };
    blocks(8);
    const test::AllocationCounter count;
    blocks(8);
    chain_engine_reset(e);
    blocks(8);
    EXPECT_EQ(count.count(), 0u);
}

}  // namespace
}  // namespace keld
