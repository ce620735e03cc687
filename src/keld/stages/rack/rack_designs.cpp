/*
 * Turns a frequency and a Q into biquad coefficients already divided by a0. Each design takes the
 * shared terms from rbj, writes its own numerator, and leaves a1 and a2 to with_poles, since the
 * three shapes differ only in their zeros.
 */
#include "keld/stages/rack/rack_designs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keld {

namespace {

struct Rbj {
    float cos_w, alpha, a0;
};

Rbj rbj(float rate, float freq, float q) noexcept {
    // Below 0.45 x rate, w stays under 0.9 pi, so sin(w) is positive. With a positive q, alpha is
    // then above 0 and a0 above 1.
    const float f = std::clamp(freq, 10.0f, 0.45f * rate);
    const float w = 2.0f * std::numbers::pi_v<float> * f / rate;
    const float alpha = std::sin(w) / (2.0f * q);
    return {std::cos(w), alpha, 1.0f + alpha};
}

BiquadCoeffs with_poles(BiquadCoeffs c, Rbj r) noexcept {
    c.a1 = -2.0f * r.cos_w / r.a0;
    c.a2 = (1.0f - r.alpha) / r.a0;
    return c;
}

}  // namespace

float one_pole_coef(float rate, float fc) noexcept {
    return std::exp(-2.0f * std::numbers::pi_v<float> * std::clamp(fc, 1.0f, 0.49f * rate) / rate);
}

BiquadCoeffs rbj_lowpass(float rate, float freq, float q) noexcept {
    const Rbj r = rbj(rate, freq, q);
    const float b = (1.0f - r.cos_w) / 2.0f / r.a0;
    return with_poles({.b0 = b, .b1 = (1.0f - r.cos_w) / r.a0, .b2 = b}, r);
}

BiquadCoeffs rbj_bandpass(float rate, float freq, float q) noexcept {
    const Rbj r = rbj(rate, freq, q);
    return with_poles({.b0 = r.alpha / r.a0, .b1 = 0.0f, .b2 = -r.alpha / r.a0}, r);
}

BiquadCoeffs rbj_highpass(float rate, float freq, float q) noexcept {
    const Rbj r = rbj(rate, freq, q);
    const float b = (1.0f + r.cos_w) / 2.0f / r.a0;
    return with_poles({.b0 = b, .b1 = -(1.0f + r.cos_w) / r.a0, .b2 = b}, r);
}

}  // namespace keld
