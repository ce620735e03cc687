#pragma once
// The reference match's tone rule: the Match EQ gains that move the user's vocal toward the
// reference's spectral shape, and the two curves the comparison plot draws over frequency (a
// profile's band levels, the Match EQ's response). No drawing. [thread-safe]

#include <array>
#include <cstddef>

#include "keld/records/match_eq_bands.h"
#include "keld/records/voice_profile.h"

namespace keld {

inline constexpr std::size_t MATCH_EQ_BANDS = MATCH_EQ_CENTRES_HZ.size();

// Where `hz` falls among a profile's third-octave bands: 3 x log2(hz / 50), held to 0 .. 25.
[[nodiscard]] float profile_band_position(float hz) noexcept;
// `levels` (one per profile band) read at a band position, linear between neighbouring bands.
[[nodiscard]] float band_levels_at(const std::array<float, PROFILE_BANDS>& levels, float position) noexcept;
// A profile's level at `hz`, linear between its third-octave bands.
[[nodiscard]] float profile_level(const Profile& profile, float hz) noexcept;

// The twelve Match EQ gains (dB, band 1 first): the reference's band levels minus mine, smoothed
// over neighbouring bands, read at each band's centre, never a boost under 120 Hz, scaled by 0.7
// and held to +-8 dB. Both profiles are band levels relative to their own mid-band mean, so only
// the shape of the spectrum counts.
[[nodiscard]] std::array<float, MATCH_EQ_BANDS> tone_match_gains(const Profile& mine,
                                                                 const Profile& reference);

// [SECTION] The comparison plot's curves: 121 points evenly spaced in octaves from 50 Hz to
// 16 kHz (point j at 50 x 320^(j / 120) Hz).

inline constexpr std::size_t CURVE_POINTS = 121;
[[nodiscard]] float curve_point_hz(std::size_t j) noexcept;
// The profile's band levels at the curve's frequencies.
[[nodiscard]] std::array<float, CURVE_POINTS> profile_curve_points(const Profile& profile) noexcept;
// The Match EQ's response (dB) at the curve's frequencies for the gains as heard (band gain times
// Match Amount / 100): a bell of 0.42 octave standard deviation per band, summed.
[[nodiscard]] std::array<float, CURVE_POINTS> match_eq_curve_points(
    const std::array<float, MATCH_EQ_BANDS>& heard_gains) noexcept;

}  // namespace keld
