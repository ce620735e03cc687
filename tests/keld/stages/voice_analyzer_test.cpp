#include "keld/stages/analysis/voice_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "support/test_constants.h"
#include "test_signals.h"

namespace keld {
namespace {

using test::RATE;
constexpr std::size_t BLOCK = 480;  // 10 ms at 48 kHz

void push(VoiceAnalyzer& a, const std::vector<float>& left, const std::vector<float>& right) {
    for (std::size_t i = 0; i < left.size(); ++i) analyzer_push(a, left[i], right[i]);
}

void push_mono(VoiceAnalyzer& a, const std::vector<float>& x) {
    push(a, x, x);
}

// Blocks of a constant level: `levels` gives each block's amplitude of a 1 kHz sine (0 = silence).
std::vector<float> level_steps(std::span<const float> amplitudes) {
    std::vector<float> out;
    const auto tone = test_signal::sine(1000.0f, RATE, BLOCK);
    for (float amplitude : amplitudes)
        for (float s : tone) out.push_back(amplitude * s);
    return out;
}

TEST(VoiceAnalyzer, QuietSignalsGiveTheDefaults) {
    struct Case {
        const char* name;
        float amplitude;
    };
    for (const Case c : {Case{"silence", 0.0f}, Case{"-60 dBFS", 0.001f}}) {
        SCOPED_TRACE(c.name);
        VoiceAnalyzer a = voice_analyzer_new(RATE);
        push_mono(a, test_signal::sine(1000.0f, RATE, 48000, c.amplitude));
        const Profile p = analyzer_profile(a);
        EXPECT_EQ(p, Profile{});
        EXPECT_EQ(p.level_db, -100.0f);
        EXPECT_EQ(p.noise_db, -100.0f);
        EXPECT_EQ(p.sib_hz, 7000.0f);
    }
}

TEST(VoiceAnalyzer, SineAtOneKilohertzPeaksAtItsBand) {
    VoiceAnalyzer a = voice_analyzer_new(RATE);
    push_mono(a, test_signal::sine(1000.0f, RATE, 96000, 0.5f));
    const Profile p = analyzer_profile(a);
    EXPECT_EQ(std::distance(p.bands.begin(), std::ranges::max_element(p.bands)), 13);
    float mean = 0.0f;
    for (std::size_t i = 6; i <= 19; ++i) mean += p.bands[i];
    EXPECT_NEAR(mean / 14.0f, 0.0f, 1e-3f);
    EXPECT_NEAR(p.crest_db, 3.01f, 0.1f) << "a sine's peak is sqrt(2) times its RMS";
    EXPECT_NEAR(p.level_db, 20.0f * std::log10(0.5f / std::sqrt(2.0f)), 0.05f);
    EXPECT_NEAR(p.active_s, 2.0f, 0.011f);
    EXPECT_EQ(p.side_db, -90.0f) << "a mono signal has no side: the floor of 1e-9";
    EXPECT_NEAR(p.range_db, 0.0f, 1e-6f);
    EXPECT_EQ(p.clip_frames, 0u);
}

TEST(VoiceAnalyzer, OneFullScaleSampleClipsItsBlock) {
    VoiceAnalyzer a = voice_analyzer_new(RATE);
    // Left and right cancel in the mid, yet one channel touched full scale.
    std::vector<float> l(BLOCK * 3, 0.1f), r(BLOCK * 3, 0.1f);
    l[BLOCK + 7] = 1.0f;
    r[BLOCK + 7] = -1.0f;
    push(a, l, r);
    EXPECT_EQ(analyzer_profile(a).clip_frames, 1u);
}

TEST(VoiceAnalyzer, OnsetsCloserThanEightBlocksCountOnce) {
    struct Case {
        const char* name;
        std::size_t gap_blocks;  // quiet blocks between two loud ones
        float want_onsets;
    };
    for (const Case c : {Case{"5 blocks apart", 4, 1}, Case{"12 blocks apart", 11, 2}}) {
        SCOPED_TRACE(c.name);
        VoiceAnalyzer a = voice_analyzer_new(RATE);
        // A quiet voice first, so that the loud blocks are active and the quiet ones still count.
        std::vector<float> amps(10, 0.05f);
        amps.push_back(0.5f);
        amps.insert(amps.end(), c.gap_blocks, 0.05f);
        amps.push_back(0.5f);
        amps.insert(amps.end(), 10, 0.05f);
        push_mono(a, level_steps(amps));
        const Profile p = analyzer_profile(a);
        // The voice starting from the reset is no onset: fewer than eight blocks have passed.
        EXPECT_FLOAT_EQ(p.onsets_ps * std::max(p.active_s, 0.5f), c.want_onsets);
    }
}

TEST(VoiceAnalyzer, BreathsAreRunsOfEighteenToOneHundredTwentyBlocks) {
    struct Case {
        std::size_t run;
        bool breath;
    };
    // The first noise block still holds the voice's low end in the filters: runs are a block short.
    for (const Case c : {Case{16, false}, Case{20, true}, Case{118, true}, Case{124, false}}) {
        SCOPED_TRACE(c.run);
        VoiceAnalyzer a = voice_analyzer_new(RATE);
        // A loud voice sets the follower; then airy noise 20 dB under it, then the voice again.
        push_mono(a, test_signal::sine(300.0f, RATE, 50 * BLOCK, 0.5f));
        std::vector<float> hiss = test_signal::noise(c.run * BLOCK, 0.02f);
        // Only the highs: a breath has little low energy.
        float prev = 0.0f;
        for (float& s : hiss) std::swap(prev, s), s = prev - s;
        push_mono(a, hiss);
        push_mono(a, test_signal::sine(300.0f, RATE, 10 * BLOCK, 0.5f));
        const Profile p = analyzer_profile(a);
        EXPECT_EQ(p.breaths_pm > 0.0f, c.breath) << p.breaths_pm;
        EXPECT_EQ(p.breath_db > -60.0f, c.breath) << p.breath_db;
    }
}

TEST(VoiceAnalyzer, PitchStatisticsNeedTwentyEstimates) {
    VoiceAnalyzer a = voice_analyzer_new(RATE);
    push_mono(a, test_signal::sine(440.0f, RATE, 4800, 0.5f));
    for (int i = 0; i < 19; ++i) analyzer_pitch_update(a, 69.1f, true);
    analyzer_pitch_update(a, 0.0f, false);
    Profile p = analyzer_profile(a);
    EXPECT_EQ(p.pitch_hz, 0.0f);
    EXPECT_FLOAT_EQ(p.sung, 19.0f / 20.0f);

    analyzer_pitch_update(a, 69.1f, true);
    p = analyzer_profile(a);
    EXPECT_NEAR(p.pitch_hz, 440.0f, 440.0f * 0.015f) << "within a quarter semitone";
    EXPECT_NEAR(p.off_cents, 10.0f, 0.01f);
    EXPECT_EQ(p.chroma[9], 20.0f) << "A";
}

TEST(VoiceAnalyzer, ResetForgetsTheRun) {
    VoiceAnalyzer a = voice_analyzer_new(RATE);
    push_mono(a, test_signal::sine(1000.0f, RATE, 9600, 0.5f));
    ASSERT_NE(analyzer_profile(a), Profile{});
    analyzer_reset(a);
    EXPECT_EQ(analyzer_profile(a), Profile{});
    push_mono(a, test_signal::sine(1000.0f, RATE, 9600, 0.5f));
    VoiceAnalyzer fresh = voice_analyzer_new(RATE);
    push_mono(fresh, test_signal::sine(1000.0f, RATE, 9600, 0.5f));
    EXPECT_EQ(analyzer_profile(a), analyzer_profile(fresh));
}

TEST(VoiceProfile, LiveVectorCarriesTheSharedFields) {
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) p.bands[i] = static_cast<float>(i) - 3.0f;
    for (std::size_t i = 0; i < PROFILE_CHROMA; ++i) p.chroma[i] = static_cast<float>(2 * i);
    p.level_db = -20.0f, p.range_db = 9.0f, p.crest_db = 12.0f, p.tail_db = -30.0f, p.side_db = -14.0f;
    p.noise_db = -70.0f, p.active_s = 3.5f, p.sib_hz = 6350.0f, p.pitch_hz = 220.0f, p.pitch_lo_hz = 180.0f;
    p.off_cents = 11.0f, p.sung = 0.8f, p.onsets_ps = 2.0f;
    const auto values = profile_values(p);
    EXPECT_EQ(values[26], -20.0f);
    EXPECT_EQ(values[33], 6350.0f);
    EXPECT_EQ(values[34], 0.0f);
    EXPECT_EQ(values[35], 220.0f);
    EXPECT_EQ(values[51], 22.0f);
    EXPECT_EQ(profile_from_values(values), p);

    // Uncarried fields come back at their defaults.
    Profile counted = p;
    counted.plosives_pm = 3.0f, counted.breaths_pm = 4.0f, counted.breath_db = -20.0f,
    counted.clip_frames = 9;
    EXPECT_EQ(profile_from_values(profile_values(counted)), p);
    EXPECT_FALSE(profile_from_values(std::span(values).first(51)));
}

}  // namespace
}  // namespace keld
