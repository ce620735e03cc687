#include "keld/assistant/tone_match.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "keld/stages/analysis/voice_analyzer.h"

namespace keld {
namespace {

// A vocal with some shape: a low-mid bump and a darker top.
Profile shaped() {
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        p.bands[i] = 4.0f * std::sin(static_cast<float>(i) * 0.7f) - 0.3f * static_cast<float>(i);
    return p;
}

// The analysis of a few seconds of a bright sung vowel at `gain`.
Profile analysed(float gain) {
    constexpr float RATE = 48000.0f;
    auto analyzer = std::make_unique<VoiceAnalyzer>(voice_analyzer_new(RATE));
    double phase = 0.0;
    for (int i = 0; i < static_cast<int>(RATE * 6); ++i) {
        phase += 2.0 * std::numbers::pi * 180.0 / RATE;
        float x = 0.0f;
        for (int h = 1; h <= 20; ++h) x += static_cast<float>(std::sin(h * phase) / h);
        analyzer_push(*analyzer, gain * 0.1f * x, gain * 0.1f * x);
    }
    return analyzer_profile(*analyzer);
}

TEST(ToneMatchGains, OnlyTheShapeOfTheSpectrumCounts) {
    const Profile mine = shaped();
    for (float g : tone_match_gains(mine, mine)) EXPECT_EQ(g, 0.0f);
    // The same vocal 10 dB louder: only its level differs, the band levels are relative.
    const Profile quiet = analysed(1.0f);
    const Profile loud = analysed(std::pow(10.0f, 10.0f / 20.0f));
    ASSERT_NEAR(loud.level_db - quiet.level_db, 10.0f, 0.1f);
    for (float g : tone_match_gains(quiet, loud)) EXPECT_NEAR(g, 0.0f, 0.05f);
}

TEST(ToneMatchGains, SmoothedDifferenceScaledHeldAndNeverABoostUnder120Hz) {
    // The same difference in every band is the smoothed difference at every centre.
    struct Case {
        float difference_db, band1_db, others_db;
    };
    constexpr std::array cases{Case{6, 0, 4.2f}, Case{-6, -4.2f, -4.2f}, Case{20, 0, 8}, Case{-20, -8, -8},
                               Case{11, 0, 7.7f}};
    const Profile mine = shaped();
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} dB", c.difference_db));
        Profile reference = mine;
        // Relative levels cannot all move one way in a real profile; the rule does not care.
        for (float& b : reference.bands) b += c.difference_db;
        const auto g = tone_match_gains(mine, reference);
        EXPECT_NEAR(g[0], c.band1_db, 1e-4f);
        for (std::size_t n = 1; n < g.size(); ++n) EXPECT_NEAR(g[n], c.others_db, 1e-4f) << "band " << n + 1;
    }
}

TEST(ToneMatchGains, NeighboursShareADifferenceAndTheTopBandRepeatsItself) {
    struct Case {
        const char* name;
        std::size_t band;
        float difference_db;
        std::array<float, MATCH_EQ_BANDS> want;
    };
    // 800 Hz (band 12) alone: half of it stays, a quarter goes to each neighbour, and 630 Hz and
    // 1 kHz read between bands. The top band (16 kHz) stands in for its missing neighbour.
    const std::array cases{
        Case{"800 Hz", 12, 8, {0, 0, 0, 0, 1.3525f, 1.4479f, 0, 0, 0, 0, 0, 0}},
        Case{"16 kHz", 25, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3.1075f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile reference;
        reference.bands[c.band] = c.difference_db;
        const auto g = tone_match_gains(Profile{}, reference);
        for (std::size_t n = 0; n < g.size(); ++n) EXPECT_NEAR(g[n], c.want[n], 1e-3f) << "band " << n + 1;
    }
}

TEST(ToneMatchGains, BandPositionsAreHeldToTheProfile) {
    struct Case {
        float hz, position;
    };
    constexpr std::array cases{Case{0, 0},    Case{50, 0},           Case{100, 3},
                               Case{800, 12}, Case{16000, 24.9658f}, Case{40000, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} Hz", c.hz));
        EXPECT_NEAR(profile_band_position(c.hz), c.position, 1e-4f);
    }
}

TEST(ToneMatchCurves, ProfileLevelsAndMatchEqBells) {
    EXPECT_NEAR(curve_point_hz(0), 50.0f, 1e-3f);
    EXPECT_NEAR(curve_point_hz(60), 50.0f * std::sqrt(320.0f), 1e-2f);
    EXPECT_NEAR(curve_point_hz(120), 16000.0f, 0.5f);
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) p.bands[i] = static_cast<float>(i);
    const auto levels = profile_curve_points(p);
    // Point j sits at band position 25 j / 120 (less a hair at the top, 16 kHz being under band 25).
    for (std::size_t j : {0u, 24u, 60u, 119u})
        EXPECT_NEAR(levels[j], 3.0f * std::log2(curve_point_hz(j) / 50.0f), 1e-3f) << j;
    // One band of +6 dB: a bell of 0.42 octave standard deviation around 1 kHz (half its gain
    // half an octave away), nothing from the other bands.
    std::array<float, MATCH_EQ_BANDS> gains{};
    gains[5] = 6.0f;
    const auto eq = match_eq_curve_points(gains);
    for (std::size_t j = 0; j < CURVE_POINTS; ++j) {
        const float octaves = std::log2(curve_point_hz(j) / 1000.0f);
        EXPECT_NEAR(eq[j], 6.0f * std::exp(-octaves * octaves / (2 * 0.42f * 0.42f)), 1e-4f) << j;
    }
}

}  // namespace
}  // namespace keld
