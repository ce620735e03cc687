#pragma once
// The sweetening EQ of TONE (warmth shelf, presence bell, air shelf) and its tilt around 1 kHz,
// designed in one place for the stage and for the editor's picture of it.

#include <array>

#include "keld/dsp/biquad.h"

namespace keld {

inline constexpr float TONE_WARMTH_HZ = 180.0f;
inline constexpr float TONE_PRESENCE_HZ = 3800.0f;
inline constexpr float TONE_PRESENCE_Q = 0.8f;
inline constexpr float TONE_AIR_HZ = 11000.0f;
inline constexpr float TONE_TILT_LOW_HZ = 900.0f;    // cut by half the tilt
inline constexpr float TONE_TILT_HIGH_HZ = 1100.0f;  // raised by half the tilt

// Warmth, presence and air at `rate` (the bell kept below 0.45 x rate). [thread-safe]
[[nodiscard]] std::array<BiquadCoeffs, 3> tone_sweetening_design(float rate, float low_db, float presence_db,
                                                                 float air_db) noexcept;
// The tilt's low and high shelf at `rate`. [thread-safe]
[[nodiscard]] std::array<BiquadCoeffs, 2> tone_tilt_design(float rate, float tilt_db) noexcept;

}  // namespace keld
