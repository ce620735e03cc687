#include "keld/dsp/biquad.h"

#include <algorithm>
#include <cassert>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"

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
[[gnu::always_inline]] inline void single_run(Biquad& filter, std::span<float> x) noexcept {
    Biquad f = filter;
    for (float& v : x) v = biquad_process(f, v);
    filter = f;
}

// LANES filters in series, side by side: at step t filter j works on sample t - j, taking what
// filter j - 1 gave one step earlier. Each lane does the arithmetic of biquad_process in its
// order, so the samples are the same; the lanes only overlap the dependency chains, which bound
// the step's time whatever the number of lanes. The lanes are padded to whole vectors; the
// padding lanes have zero coefficients and their results are never read. Needs at least LANES
// samples.
template <std::size_t LANES>
[[gnu::always_inline]] inline void lanes_run(std::span<Biquad, LANES> f, std::span<float> x) noexcept {
    constexpr std::size_t GROUPS = (LANES + VEC4_LANES - 1) / VEC4_LANES;
    using Lanes = std::array<Vec4, GROUPS>;
    const std::size_t n = x.size();
    // Filling: filter j takes the first LANES - 1 - j samples, so that each lane is one sample
    // behind the lane before it.
    for (std::size_t j = 0; j + 1 < LANES; ++j)
        for (std::size_t t = 0; t + 1 + j < LANES; ++t) x[t] = biquad_process(f[j], x[t]);
    Lanes b0{}, b1{}, b2{}, a1{}, a2{}, s1{}, s2{}, in{};
    for (std::size_t j = 0; j < LANES; ++j) {
        const std::size_t g = j / VEC4_LANES, l = j % VEC4_LANES;
        b0[g][l] = f[j].c.b0, b1[g][l] = f[j].c.b1, b2[g][l] = f[j].c.b2;
        a1[g][l] = f[j].c.a1, a2[g][l] = f[j].c.a2;
        s1[g][l] = f[j].s1, s2[g][l] = f[j].s2;
        in[g][l] = x[LANES - 1 - j];  // sample t - j for t = LANES - 1
    }
    for (std::size_t t = LANES - 1; t < n; ++t) {
        Lanes y;
#pragma GCC unroll 2
        for (std::size_t g = 0; g < GROUPS; ++g) {
            y[g] = b0[g] * in[g] + s1[g];
            s1[g] = b1[g] * in[g] - a1[g] * y[g] + s2[g];
            s2[g] = b2[g] * in[g] - a2[g] * y[g];
        }
        x[t - (LANES - 1)] = y[(LANES - 1) / VEC4_LANES][(LANES - 1) % VEC4_LANES];
        // Each lane hands its sample to the next; the first takes the next input (a placeholder
        // after the last, which no lane uses).
        const float next = t + 1 < n ? x[t + 1] : 0.0f;
        // Lane picks from the pair (a, b): a's first (or last) lane, then b's first three.
        in[0] = __builtin_shufflevector(Vec4{next}, y[0], 0, 4, 5, 6);
#pragma GCC unroll 2
        for (std::size_t g = 1; g < GROUPS; ++g) in[g] = __builtin_shufflevector(y[g - 1], y[g], 3, 4, 5, 6);
    }
    for (std::size_t j = 0; j < LANES; ++j)
        f[j].s1 = s1[j / VEC4_LANES][j % VEC4_LANES], f[j].s2 = s2[j / VEC4_LANES][j % VEC4_LANES];
    // Draining: filter j still owes the last j samples, the first of them handed on in `in`, the
    // others written by the draining of the filter before it.
    for (std::size_t j = 1; j < LANES; ++j) {
        x[n - j] = in[j / VEC4_LANES][j % VEC4_LANES];
        for (std::size_t t = n - j; t < n; ++t) x[t] = biquad_process(f[j], x[t]);
    }
}

// The most filters one lanes_run takes: two vectors of four.
constexpr std::size_t MAX_LANES = 8;

// lanes_run with the count of `f` (2 .. MAX_LANES) as a compile-time constant.
template <std::size_t LANES = MAX_LANES>
[[gnu::always_inline]] inline void lanes_run_of(std::span<Biquad> f, std::span<float> x) noexcept {
    if constexpr (LANES > 2) {
        if (f.size() < LANES) return lanes_run_of<LANES - 1>(f, x);
    }
    lanes_run<LANES>(f.first<LANES>(), x);
}

// biquad_cascade_run, built for the baseline and for AVX2, which does the same operations per lane
// in fewer instructions (three-operand forms, no fused multiply-add).
[[gnu::always_inline]] inline void cascade_run(std::span<Biquad> filters, std::span<float> x) noexcept {
    // One step of a lanes run costs about what one filter's sample costs alone: as many filters
    // as fit go into each run.
    if (x.size() < MAX_LANES) {
        for (Biquad& f : filters) single_run(f, x);
        return;
    }
    while (filters.size() >= 2) {
        const std::size_t count = std::min(filters.size(), MAX_LANES);
        lanes_run_of(filters.first(count), x);
        filters = filters.subspan(count);
    }
    for (Biquad& f : filters) single_run(f, x);
}

}  // namespace

void biquad_cascade_run(std::span<Biquad> filters, std::span<float> x) noexcept {
    Kernel<cascade_run>::run(filters, x);
}

}  // namespace keld
