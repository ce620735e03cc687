#include "keld/assistant/tone_match.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

constexpr float LOWEST_BAND_HZ = 50.0f;
constexpr float BANDS_PER_OCTAVE = 3.0f;
constexpr float LAST_BAND = static_cast<float>(PROFILE_BANDS - 1);
// Low bands only cut: a boost there would lift rumble and proximity boom the reference never had.
constexpr float NO_BOOST_BELOW_HZ = 120.0f;
// Most of the difference, not all: the profiles are averages, and the rest is for the user.
constexpr float TONE_SCALE = 0.7f;
constexpr float TONE_LIMIT_DB = 8.0f;
constexpr float CURVE_TOP_RATIO = 320.0f;  // 16 kHz over 50 Hz
// A bell's spread: exp(-(octaves)^2 / (2 sigma^2)) with sigma = 0.42 octave.
constexpr float BELL_TWO_SIGMA_SQUARED = 2.0f * 0.42f * 0.42f;

}  // namespace

float profile_band_position(float hz) noexcept {
    const float p = BANDS_PER_OCTAVE * std::log2(std::max(hz, 1.0f) / LOWEST_BAND_HZ);
    return std::clamp(p, 0.0f, LAST_BAND);
}

float band_levels_at(const std::array<float, PROFILE_BANDS>& levels, float position) noexcept {
    const float p = std::clamp(position, 0.0f, LAST_BAND);
    const auto k = std::min(static_cast<std::size_t>(p), PROFILE_BANDS - 2);
    const float t = p - static_cast<float>(k);
    return (1.0f - t) * levels[k] + t * levels[k + 1];
}

float profile_level(const Profile& profile, float hz) noexcept {
    return band_levels_at(profile.bands, profile_band_position(hz));
}

std::array<float, MATCH_EQ_BANDS> tone_match_gains(const Profile& mine, const Profile& reference) {
    std::array<float, PROFILE_BANDS> d{};
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) d[i] = reference.bands[i] - mine.bands[i];
    // 0.25 / 0.5 / 0.25 over neighbours; the end bands stand in for their missing neighbour.
    std::array<float, PROFILE_BANDS> s{};
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        s[i] = 0.5f * d[i] + 0.25f * d[i == 0 ? 0 : i - 1] + 0.25f * d[std::min(i + 1, PROFILE_BANDS - 1)];
    std::array<float, MATCH_EQ_BANDS> gains{};
    for (std::size_t n = 0; n < MATCH_EQ_BANDS; ++n) {
        const float fc = MATCH_EQ_CENTRES_HZ[n];
        float v = band_levels_at(s, profile_band_position(fc));
        if (fc < NO_BOOST_BELOW_HZ) v = std::min(v, 0.0f);
        gains[n] = std::clamp(TONE_SCALE * v, -TONE_LIMIT_DB, TONE_LIMIT_DB);
    }
    return gains;
}

float curve_point_hz(std::size_t j) noexcept {
    return LOWEST_BAND_HZ *
           std::pow(CURVE_TOP_RATIO, static_cast<float>(j) / static_cast<float>(CURVE_POINTS - 1));
}

std::array<float, CURVE_POINTS> profile_curve_points(const Profile& profile) noexcept {
    std::array<float, CURVE_POINTS> out{};
    for (std::size_t j = 0; j < CURVE_POINTS; ++j) out[j] = profile_level(profile, curve_point_hz(j));
    return out;
}

std::array<float, CURVE_POINTS> match_eq_curve_points(
    const std::array<float, MATCH_EQ_BANDS>& heard_gains) noexcept {
    std::array<float, CURVE_POINTS> out{};
    for (std::size_t j = 0; j < CURVE_POINTS; ++j) {
        const float f = curve_point_hz(j);
        float sum = 0.0f;
        for (std::size_t n = 0; n < MATCH_EQ_BANDS; ++n) {
            const float octaves = std::log2(f / MATCH_EQ_CENTRES_HZ[n]);
            sum += heard_gains[n] * std::exp(-octaves * octaves / BELL_TWO_SIGMA_SQUARED);
        }
        out[j] = sum;
    }
    return out;
}

}  // namespace keld
