#include "keld/editor/visuals/tone_visual_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/visuals/band_change_list.h"
#include "keld/stages/tone/tone.h"

namespace keld {
namespace {

TEST(SaturationCurve, IsTheEnginesCurveExceptOffDrawsNone) {
    for (std::uint64_t kind = 0; kind < 13; ++kind)
        for (const float drive : {0.0f, 0.001f, 0.002f, 0.3f, 1.0f, 1.7f})
            for (float x = -1.0f; x <= 1.0f; x += 0.05f) {
                SCOPED_TRACE(fmt::format("kind {} drive {} x {}", kind, drive, x));
                const float want = kind == 5 ? x : shape_saturation(x, drive, kind);
                EXPECT_EQ(saturation_curve(x, drive, kind), want);
            }
}

TEST(SaturationCurve, ValuesOfTheShapes) {
    struct Case {
        float x, drive;
        std::uint64_t kind;
        float want;
    };
    // Hard Clip levels off at 0.6 x g x makeup / c plus the dry part: drive 1 gives c 15, makeup
    // 1.8, no dry part; drive 0.5 gives c 8, makeup 1.4, half dry.
    const std::array cases{
        Case{1.0f, 1.0f, 10, 0.6f * 1.8f / 15.0f},
        Case{-1.0f, 1.0f, 10, -0.6f * 1.8f / 15.0f},
        Case{1.0f, 0.5f, 10, 0.5f + 0.5f * 1.4f * 0.6f / 8.0f},
        Case{0.2f, 0.5f, 0, 0.1f + 0.5f * 1.4f * (std::tanh(1.66f) - std::tanh(0.06f)) / 8.0f},
        Case{0.5f, 1.0f, 5, 0.5f},
        Case{0.5f, 0.001f, 3, 0.5f},
        Case{0.5f, 1.0f, 12, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("kind {} drive {} x {}", c.kind, c.drive, c.x));
        EXPECT_NEAR(saturation_curve(c.x, c.drive, c.kind), c.want, 1e-5f);
    }
}

TEST(HarmonicsAdded, NoneWithoutACurveOddForClippingEvenForWarmth) {
    for (const auto& [drive, kind] :
         {std::pair{0.001f, std::uint64_t{0}}, std::pair{1.0f, std::uint64_t{5}}}) {
        SCOPED_TRACE(fmt::format("kind {} drive {}", kind, drive));
        for (const float l : harmonics_added(drive, kind)) EXPECT_FLOAT_EQ(l, HARMONIC_FLOOR_DB);
    }
    // A symmetric clip adds odd harmonics only; the warm curve's offset adds even ones too.
    const auto clip = harmonics_added(1.0f, 10);
    EXPECT_GT(clip[1], -20.0f);  // 3rd
    EXPECT_LT(clip[0], -55.0f);  // 2nd
    const auto warm = harmonics_added(0.8f, 0);
    EXPECT_GT(warm[0], -50.0f);
}

TEST(ToneCurve, FlatAtZeroAndTiltTurnsAroundOneKilohertz) {
    const ToneCurve flat = tone_curve(0, 0, 0, 0);
    for (const float r : flat.db) EXPECT_NEAR(r, 0.0f, 1e-3f);
    for (const float m : flat.region_mean_db) EXPECT_TRUE(band_change_text(m).same);
    const ToneCurve tilt = tone_curve(0, 0, 0, 6);
    EXPECT_NEAR(tilt.db[0], -3.0f, 0.1f);                     // 20 Hz
    EXPECT_NEAR(tilt.db[TONE_CURVE_POINTS - 1], 3.0f, 0.1f);  // 20 kHz
    EXPECT_NEAR(tilt.db[68], 0.0f, 0.5f);                     // 1024 Hz, the turn
    EXPECT_LT(tilt.region_mean_db[0], -2.5f);
    EXPECT_GT(tilt.region_mean_db[4], 2.5f);
    // The presence bell peaks at 3.8 kHz with its gain.
    const ToneCurve pres = tone_curve(0, 6, 0, 0);
    float peak = 0.0f, peak_hz = 0.0f;
    for (std::size_t l = 0; l < TONE_CURVE_POINTS; ++l)
        if (pres.db[l] > peak) peak = pres.db[l], peak_hz = tone_curve_freq(l);
    EXPECT_NEAR(peak, 6.0f, 0.2f);
    EXPECT_NEAR(peak_hz, 3800.0f, 400.0f);
}

}  // namespace
}  // namespace keld
