#pragma once
// Decibels to linear gain, and the smoothing of gains towards their targets.

#include <cmath>

namespace keld {

inline constexpr float DB_TO_GAIN = 0.115129255f;  // ln(10) / 20

// 10^(dB / 20) as exp(dB x ln(10) / 20); a 0 dB setting gives exactly 1. [thread-safe]
inline float db_to_gain(float db) noexcept {
    return db == 0.0f ? 1.0f : std::exp(db * DB_TO_GAIN);
}

// A smoothed gain this close to its target takes the target: otherwise a gain gliding to 0 or 1
// stops one rounding step short and bypass or unity is never exact.
inline constexpr float GAIN_SNAP = 1e-6f;

// One smoothing step of `value` towards `target`. [thread-safe]
inline void glide(float& value, float target, float coef) noexcept {
    value += (target - value) * coef;
    if (std::fabs(value - target) < GAIN_SNAP) value = target;
}

}  // namespace keld
