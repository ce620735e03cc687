#include "keld/engine/biquad.h"

#include <algorithm>
#include <cassert>

#include "keld/engine/dsp_constants.h"

namespace keld {
namespace {

// Rates below about 22.3 Hz leave no valid design band: a caller error.
float clamped_biquad_freq(float rate, float freq) noexcept {
    const float upper = 0.45f * rate;
    assert(upper >= 10.0f && "sample rate too low for a biquad design");
    return std::clamp(freq, 10.0f, std::max(upper, 10.0f));
}

BiquadCoeffs normalised(float b0, float b1, float b2, float a0, float a1, float a2) noexcept {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// Shelf of slope S: alpha_s = (sin w / 2) * sqrt((A + 1/A)(1/S - 1) + 2), k = 2 sqrt(A) alpha_s.
BiquadCoeffs shelf(bool high, float rate, float freq, float gain_db, float slope) noexcept {
    const float f = clamped_biquad_freq(rate, freq);
    const float w = TWO_PI_F * f / rate;
    const float c = std::cos(w);
    const float s = std::sin(w);
    const float A = std::pow(10.0f, gain_db / 40.0f);
    const float alpha_s =
        (s / 2.0f) * std::sqrt(std::max(0.0f, (A + 1.0f / A) * (1.0f / slope - 1.0f) + 2.0f));
    const float k = 2.0f * std::sqrt(A) * alpha_s;
    if (high) {
        return normalised(A * ((A + 1) + (A - 1) * c + k), -2 * A * ((A - 1) + (A + 1) * c),
                          A * ((A + 1) + (A - 1) * c - k), (A + 1) - (A - 1) * c + k,
                          2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - k);
    }
    return normalised(A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c),
                      A * ((A + 1) - (A - 1) * c - k), (A + 1) + (A - 1) * c + k,
                      -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - k);
}

}  // namespace

float one_pole_coeff(float rate, float freq, float min_hz) noexcept {
    const float f = std::clamp(freq, min_hz, std::max(min_hz, 0.49f * rate));
    return std::exp(-TWO_PI_F * f / rate);
}

BiquadCoeffs design_biquad(float rate, const Band& band) noexcept {
    if (band.kind == BAND_LOW_SHELF || band.kind == BAND_HIGH_SHELF) {
        // 0.707, not 1/sqrt(2): a q of 0.707 must give a slope of exactly 1.
        const float slope = std::clamp(band.q / 0.707f, 0.3f, 2.0f);
        return shelf(band.kind == BAND_HIGH_SHELF, rate, band.freq, band.gain, slope);
    }
    const float f = clamped_biquad_freq(rate, band.freq);
    const float w = TWO_PI_F * f / rate;
    const float c = std::cos(w);
    const float s = std::sin(w);
    const float q = std::max(band.q, 0.1f);
    const float alpha = s / (2.0f * q);
    switch (band.kind) {
        case BAND_BELL: {
            const float A = std::pow(10.0f, band.gain / 40.0f);
            return normalised(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
        }
        case BAND_LOW_CUT:
            return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
        case BAND_HIGH_CUT:
            return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
        default:  // notch, and every kind above it
            return normalised(1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha);
    }
}

BiquadCoeffs low_shelf_coeffs(float rate, float freq, float gain_db) noexcept {
    return shelf(false, rate, freq, gain_db, 1.0f);
}

BiquadCoeffs high_shelf_coeffs(float rate, float freq, float gain_db) noexcept {
    return shelf(true, rate, freq, gain_db, 1.0f);
}

ButterworthQs butterworth_qs(std::uint64_t slope, float resonance) noexcept {
    // Section Qs of 2-, 4- and 8-pole Butterworth low-passes, 1 / (2 cos(theta_k)).
    ButterworthQs out;
    switch (slope) {
        case 1:
            out = {{0.7071f}, 1};
            break;
        case 2:
            out = {{0.5412f, 1.3066f}, 2};
            break;
        case 3:
            out = {{0.5098f, 0.6013f, 0.9f, 2.5629f}, 4};
            break;
        default:
            return out;
    }
    out.q[out.count - 1] *= 1.0f + 4.0f * std::clamp(resonance, 0.0f, 1.0f);
    return out;
}

namespace {

// One filter over a run, its coefficients and states held in registers.
void single_run(Biquad& filter, std::span<float> x) noexcept {
    Biquad f = filter;
    for (float& v : x) v = biquad_process(f, v);
    filter = f;
}

// LANES filters in series, side by side: at step t filter j works on sample t - j, taking what
// filter j - 1 gave one step earlier. Each lane does the arithmetic of biquad_process in its
// order, so the samples are the same; the lanes only overlap the dependency chains. Needs at
// least LANES samples.
template <std::size_t LANES>
void lanes_run(std::span<Biquad, LANES> f, std::span<float> x) noexcept {
    using Lanes = std::array<float, LANES>;
    const std::size_t n = x.size();
    // Filling: filter j takes the first LANES - 1 - j samples, so that each lane is one sample
    // behind the lane before it.
    for (std::size_t j = 0; j + 1 < LANES; ++j)
        for (std::size_t t = 0; t + 1 + j < LANES; ++t) x[t] = biquad_process(f[j], x[t]);
    Lanes b0, b1, b2, a1, a2, s1, s2, in;
    for (std::size_t j = 0; j < LANES; ++j) {
        b0[j] = f[j].c.b0, b1[j] = f[j].c.b1, b2[j] = f[j].c.b2, a1[j] = f[j].c.a1, a2[j] = f[j].c.a2;
        s1[j] = f[j].s1, s2[j] = f[j].s2;
        in[j] = x[LANES - 1 - j];  // sample t - j for t = LANES - 1
    }
    for (std::size_t t = LANES - 1; t < n; ++t) {
        Lanes y;
        for (std::size_t j = 0; j < LANES; ++j) {
            y[j] = b0[j] * in[j] + s1[j];
            s1[j] = b1[j] * in[j] - a1[j] * y[j] + s2[j];
            s2[j] = b2[j] * in[j] - a2[j] * y[j];
        }
        x[t - (LANES - 1)] = y[LANES - 1];
        // Each lane hands its sample to the next; the first takes the next input (a placeholder
        // after the last, which no lane uses).
        in[0] = t + 1 < n ? x[t + 1] : 0.0f;
        for (std::size_t j = 1; j < LANES; ++j) in[j] = y[j - 1];
    }
    for (std::size_t j = 0; j < LANES; ++j) f[j].s1 = s1[j], f[j].s2 = s2[j];
    // Draining: filter j still owes the last j samples, the first of them handed on in `in`, the
    // others written by the draining of the filter before it.
    for (std::size_t j = 1; j < LANES; ++j) {
        x[n - j] = in[j];
        for (std::size_t t = n - j; t < n; ++t) x[t] = biquad_process(f[j], x[t]);
    }
}

}  // namespace

void biquad_cascade_run(std::span<Biquad> filters, std::span<float> x) noexcept {
    std::size_t i = 0;
    if (x.size() >= 8) {
        for (; i + 4 <= filters.size(); i += 4) lanes_run<4>(filters.subspan(i).first<4>(), x);
        if (i + 2 <= filters.size()) {
            lanes_run<2>(filters.subspan(i).first<2>(), x);
            i += 2;
        }
    }
    for (; i < filters.size(); ++i) single_run(filters[i], x);
}

}  // namespace keld
