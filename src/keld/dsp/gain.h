#pragma once
// Decibels to linear gain, and the one-pole smoothing of values towards their targets.

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"

namespace keld {

inline constexpr float DB_TO_GAIN = 0.115129255f;  // ln(10) / 20

// 10^(dB / 20) as exp(dB x ln(10) / 20); a 0 dB setting gives exactly 1. [thread-safe]
inline float db_to_gain(float db) noexcept {
    return db == 0.0f ? 1.0f : std::exp(db * DB_TO_GAIN);
}

// A smoothed gain this close to its target takes the target: otherwise a gain gliding to 0 or 1
// stops one rounding step short and bypass or unity is never exact.
inline constexpr float GAIN_SNAP = 1e-6f;

// A one-pole smoother with time constant T (after T it has covered 1 - 1/e of a step) has two
// forms, each with its coefficient:
//   y = x + (y - x) a    keeps the share a = exp(-1 / (T x rate)) of the distance: time_constant_coeff
//   y += (x - y) k       covers the share k = 1 - a of it:                          time_constant_step
// time_constant_coeff_samples takes T x rate, the time constant in samples. All three are f32 in
// this order of operations, which the sections' outputs are pinned to. [thread-safe]
inline float time_constant_coeff_samples(float samples) noexcept {
    return std::exp(-1.0f / samples);
}
inline float time_constant_coeff(float time_s, float sample_rate) noexcept {
    return time_constant_coeff_samples(time_s * sample_rate);
}
inline float time_constant_step(float time_s, float sample_rate) noexcept {
    return 1.0f - time_constant_coeff(time_s, sample_rate);
}

// The one-pole coefficient a = exp(-2 pi f / rate) of a corner at `freq`, kept between 1 Hz and
// 0.49 x rate so that every setting gives a stable filter. [thread-safe]
inline float one_pole_corner_coef(float freq, float rate) noexcept {
    return std::exp(-TWO_PI_F * std::min(std::max(freq, 1.0f), 0.49f * rate) / rate);
}

// One smoothing step of `value` towards `target` by `coef`, a time_constant_step. [thread-safe]
inline void glide(float& value, float target, float coef) noexcept {
    value += (target - value) * coef;
    if (std::fabs(value - target) < GAIN_SNAP) value = target;
}

}  // namespace keld
