/*
 * Computes two pictures from the tone settings: the harmonics that saturation adds to a test sine,
 * and the combined response of the sweetening and tilt filters with its mean per band region. Both
 * are pure calculations on their arguments, keeping nothing between calls.
 */
#include "keld/editor/visuals/tone_visual_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/editor/core/band_regions.h"
#include "keld/editor/core/eq_view_math.h"
#include "keld/stages/tone/tone.h"
#include "keld/stages/tone/tone_eq_design.h"

namespace keld {

namespace {

constexpr float TEST_AMPLITUDE = 0.6f;
constexpr float FUNDAMENTAL_FLOOR = 1e-6f;
constexpr float CURVE_RATE = 48000.0f;  // the picture is the same at every host rate

}  // namespace

float saturation_curve(float x, float drive, std::uint64_t kind) noexcept {
    // The engine shapes kind 5 like kind 0 and leaves "Off" to its blend; the picture shows no curve.
    return kind == SAT_KIND_OFF ? x : shape_saturation(x, drive, kind);
}

std::array<float, HARMONICS_SHOWN> harmonics_added(float drive, std::uint64_t kind) noexcept {
    constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
    constexpr float N = static_cast<float>(HARMONIC_SAMPLES);
    std::array<float, HARMONIC_SAMPLES> v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = saturation_curve(TEST_AMPLITUDE * std::sin(TWO_PI * static_cast<float>(i) / N), drive, kind);
    // Correlates the shaped cycle with harmonic `k`. The result is left unscaled because only
    // ratios to the fundamental are used.
    const auto magnitude = [&](std::size_t k) {
        float re = 0.0f, im = 0.0f;
        for (std::size_t i = 0; i < v.size(); ++i) {
            // The modulo keeps the angle within one turn, where float sine and cosine lose less
            // precision.
            const float w = TWO_PI * static_cast<float>((k * i) % HARMONIC_SAMPLES) / N;
            re += v[i] * std::cos(w);
            im -= v[i] * std::sin(w);
        }
        return std::sqrt(re * re + im * im);
    };
    float m1 = magnitude(1);
    // The negated test also replaces a NaN fundamental, so the division below has a positive
    // divisor.
    if (!(m1 > FUNDAMENTAL_FLOOR)) m1 = FUNDAMENTAL_FLOOR;
    std::array<float, HARMONICS_SHOWN> levels{};
    for (std::size_t k = 2; k < 2 + HARMONICS_SHOWN; ++k) {
        // A harmonic at a tenth of the fundamental reads -20 dB; the second harmonic is stored at
        // index 0.
        const float l = 20.0f * std::log10(std::max(magnitude(k) / m1, 1e-6f));
        levels[k - 2] = std::isfinite(l) ? std::max(l, HARMONIC_FLOOR_DB) : HARMONIC_FLOOR_DB;
    }
    return levels;
}

// Spaces the points evenly in pitch from 20 Hz to 20 kHz; halfway is about 632 Hz.
float tone_curve_freq(std::size_t point) noexcept {
    return 20.0f * std::pow(1000.0f, static_cast<float>(point) / static_cast<float>(TONE_CURVE_POINTS - 1));
}

ToneCurve tone_curve(float low_db, float presence_db, float air_db, float tilt_db) noexcept {
    const auto sweet = tone_sweetening_design(CURVE_RATE, low_db, presence_db, air_db);
    const auto tilt = tone_tilt_design(CURVE_RATE, tilt_db);
    const std::array<BiquadCoeffs, 5> filters{sweet[0], sweet[1], sweet[2], tilt[0], tilt[1]};
    ToneCurve out;
    std::array<float, 5> count{};
    for (std::size_t l = 0; l < TONE_CURVE_POINTS; ++l) {
        const float f = tone_curve_freq(l);
        const EqPointTrig t = eq_point_trig(f, CURVE_RATE);
        float r = 0.0f;
        // Filters in series multiply their gains, so their decibel levels add.
        for (const BiquadCoeffs& c : filters) r += biquad_level_db(c, t);
        if (!std::isfinite(r)) r = 0.0f;
        out.db[l] = r;
        const std::size_t h = band_region(f);
        out.region_mean_db[h] += r;
        count[h] += 1.0f;
    }
    // A region that received no points divides by 1 and keeps its mean of 0.
    for (std::size_t h = 0; h < count.size(); ++h) out.region_mean_db[h] /= std::max(count[h], 1.0f);
    return out;
}

}  // namespace keld
