#pragma once
// Builders of the parameter tables: each returns the make-up record (`fw::FloatSpec`, ...) of one parameter
// with fixed choices of range kind, step, skew, unit and value text; the caller gives the display name and,
// where listed, the default and the limits. No builder sets a text-to-value function or a smoothing; a table
// row may edit that record before the parameter is made. [thread-safe]

#include <string>

#include "framework/param.h"

namespace keld {

// Skew factors of the skewed ranges.
inline constexpr float SKEW_2_POW_M2 = 0.25f;          // 2^-2
inline constexpr float SKEW_2_POW_M1_5 = 0.35355338f;  // 2^-1.5 = 1 / (2 sqrt 2), as f32
inline constexpr float SKEW_2_POW_M1 = 0.5f;           // 2^-1
inline constexpr float SKEW_2_POW_1 = 2.0f;            // 2^1
// Above this max / min ratio a frequency range gets the stronger skew 2^-2.
inline constexpr float HZ_WIDE_RATIO = 100.0f;

// Linear min..max, step 0.1, " dB", signed one-decimal text.
fw::FloatSpec db_param(std::string name, float def, float min, float max);
// Skewed min..max (0.25 when max / min > 100, else 2^-1.5), " Hz", `hz_text`.
fw::FloatSpec hz_param(std::string name, float def, float min, float max);
// Skewed min..max by 2^-1.5, " ms", `ms_text`.
fw::FloatSpec ms_param(std::string name, float def, float min, float max);
// Linear 0..100, step 0.1, "%", whole-number text.
fw::FloatSpec pct_param(std::string name, float def);
// Linear 0..200 from 100, step 1, "%", whole-number text.
fw::FloatSpec pct200_param(std::string name);
// Linear 0..300 from 100, no step, "%", whole-number text.
fw::FloatSpec wide_pct_param(std::string name);
// Skewed 0.05..5 Hz by 2^-1.5, " Hz", two-decimal text.
fw::FloatSpec rate_hz_param(std::string name, float def);
// Skewed 1..20 by 2^-1.5, no unit, "2.5:1".
fw::FloatSpec ratio_param(std::string name, float def);
// Linear -100..100 from 0, step 1, no unit, `pan_text`.
fw::FloatSpec pan_param(std::string name);
fw::FloatSpec pan_param_at(std::string name, float def);
// Symmetric skewed 0..300 about 100 with factor 1, from 100, step 1, no unit, "W100".
fw::FloatSpec width_param(std::string name);
// Linear -100..100 from 0, step 1, no unit, `height_text`.
fw::FloatSpec height_param(std::string name);
// Linear -100..100, step 1, no unit, `front_back_text`.
fw::FloatSpec front_back_param(std::string name, float def);
// Integers 0..15, the bar-division names.
fw::IntSpec bar_division_param(std::string name, std::int32_t def);
// Integers 0..6 from 0, the room-shape names.
fw::IntSpec room_shape_param(std::string name);
// Integers 0..8 from 0, the motion-path names.
fw::IntSpec motion_path_param(std::string name);
// Integers 0..6 from 2 ("2 Bars"), the motion-speed names.
fw::IntSpec motion_speed_param(std::string name);
// Integers 0..3 from 0 ("AUTO"), not automatable.
fw::IntSpec oversampling_param(std::string name);

}  // namespace keld
