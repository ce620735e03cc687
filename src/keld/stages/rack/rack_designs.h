#pragma once
// Filter designs only the rack uses (RBJ cookbook, frequency clamped to [10 Hz, 0.45 x rate]).

#include "keld/dsp/biquad.h"

namespace keld {

// exp(-2 pi clamp(fc, 1, 0.49 x rate) / rate). [thread-safe]
float one_pole_coef(float rate, float fc) noexcept;
// [thread-safe]
BiquadCoeffs rbj_lowpass(float rate, float freq, float q) noexcept;
// Band-pass with a 0 dB peak. [thread-safe]
BiquadCoeffs rbj_bandpass(float rate, float freq, float q) noexcept;
// [thread-safe]
BiquadCoeffs rbj_highpass(float rate, float freq, float q) noexcept;

}  // namespace keld
