#include "keld/stages/dynamics/de_esser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/fast_math.h"
#include "keld/dsp/gain.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/libm_exp.h"
#include "keld/dsp/span_mix.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

constexpr std::uint32_t REDESIGN_EVERY = 16;
constexpr float REDESIGN_STEP_DB = 0.05f;
// 1 - 1e-4, -8.7e-4 dB: far wider than the dB conversion's error, so that an envelope below
// this share of the threshold would also be found below it in dB.
constexpr float QUIET_MARGIN = 0.9999f;

float clamped_w(float rate, float centre) noexcept {
    return TWO_PI_F * std::clamp(centre, 10.0f, std::max(10.0f, 0.45f * rate)) / rate;
}

// RBJ peaking filter with Q 5 cutting `gr` dB.
BiquadCoeffs peaking_cut(float rate, float centre, float gr) noexcept {
    const float w = clamped_w(rate, centre);
    const float alpha = std::sin(w) / 10.0f;
    const float A = std::exp(-gr * DB_TO_GAIN / 2.0f);  // 10^(-gr / 40)
    const float a0 = 1.0f + alpha / A;
    const float c = -2.0f * std::cos(w) / a0;
    return {(1.0f + alpha * A) / a0, c, (1.0f - alpha * A) / a0, c, (1.0f - alpha / A) / a0};
}

}  // namespace

DeEssBand de_ess_band_new(float rate) noexcept {
    DeEssBand b;
    b.rate = rate;
    b.freq = 6500.0f;
    b.lo_coef = one_pole_corner_coef(5000.0f, rate);
    b.hi_coef = one_pole_corner_coef(6500.0f, rate);
    b.attack = time_constant_coeff(0.0003f, rate);
    b.release = time_constant_coeff(0.04f, rate);
    b.threshold = std::numeric_limits<float>::quiet_NaN();
    return b;
}

namespace {

// The reduction in dB for an envelope `level` (at least 1e-9): 0 below `quiet` (a share of the
// threshold so close to it that the dB level is not needed to know it is below).
[[gnu::always_inline]] inline float band_reduction(float level, float quiet, float threshold) noexcept {
    if (level < quiet) return 0.0f;
    const float over = fast_amp_to_db(level) - threshold;
    return over > 0.0f ? std::min(0.75f * over, 18.0f) : 0.0f;
}

// The band's output from its low part, its high part and its reduction.
[[gnu::always_inline]] inline float band_output(float low, float high, float g) noexcept {
    return low + (g == 0.0f ? high : high * std::exp(-g * DB_TO_GAIN));
}

[[gnu::always_inline]] inline float band_step(DeEssBand& b, float x, float amount, float freq,
                                              float threshold) noexcept {
    if (amount <= 0.001f) {
        b.gain_reduction = 0.0f;
        return x;
    }
    if (std::fabs(freq - b.freq) > 1.0f) {
        b.freq = freq;
        b.lo_coef = one_pole_corner_coef(0.77f * freq, b.rate);
        b.hi_coef = one_pole_corner_coef(freq, b.rate);
    }
    b.lo_state = b.lo_coef * b.lo_state + (1.0f - b.lo_coef) * x;
    const float high = x - b.lo_state;
    b.hi_state = b.hi_coef * b.hi_state + (1.0f - b.hi_coef) * x;
    const float v = std::fabs(x - b.hi_state);
    b.env = v + (b.env - v) * (v > b.env ? b.attack : b.release);
    if (!(threshold == b.threshold)) {
        b.threshold = threshold;
        b.quiet_below = QUIET_MARGIN * std::exp(threshold * DB_TO_GAIN);
    }
    // Most of the time the band is below its threshold: no level in dB is needed to know it.
    const float g = band_reduction(std::max(b.env, 1e-9f), b.quiet_below, threshold);
    b.gain_reduction = g;
    return band_output(b.lo_state, high, g);
}

}  // namespace

float de_ess_band_process(DeEssBand& b, float x, float amount, float freq, float threshold) noexcept {
    return band_step(b, x, amount, freq, threshold);
}

namespace {

// The most samples de_ess_pair_run hands a band at a time.
constexpr std::size_t PAIR_SLICE = 256;

// One band over a run (at most PAIR_SLICE) into `y`, bit for bit what band_step gives sample by
// sample: the frequency and threshold are the same for the whole run, so they are looked at once.
// First the filters and the envelope, which carry each sample into the next, with their states in
// registers and no call in the loop; then the reductions, which read nothing of the other samples:
// four side by side (each lane band_reduction's operations), the exponential only for a reduction
// that is not 0. Raises `largest` to the band's largest reduction of the run (in any order, as none
// is NaN). Returns false, with nothing written, when the band is off. The AVX2 build does the same
// operations per lane in fewer instructions (three-operand forms, no fused multiply-add).
[[gnu::always_inline]] inline bool band_run(DeEssBand& b, std::span<const float> x, std::span<float> y,
                                            const DeEssBandSettings& set, float& largest) noexcept {
    if (set.amount <= 0.001f) {
        b.gain_reduction = 0.0f;
        return false;
    }
    if (std::fabs(set.freq - b.freq) > 1.0f) {
        b.freq = set.freq;
        b.lo_coef = one_pole_corner_coef(0.77f * set.freq, b.rate);
        b.hi_coef = one_pole_corner_coef(set.freq, b.rate);
    }
    if (!(set.threshold == b.threshold)) {
        b.threshold = set.threshold;
        b.quiet_below = QUIET_MARGIN * std::exp(set.threshold * DB_TO_GAIN);
    }
    const std::size_t n = x.size();
    std::array<float, PAIR_SLICE> lows, highs, levels;
    const float lo_c = b.lo_coef, lo_k = 1.0f - b.lo_coef, hi_c = b.hi_coef, hi_k = 1.0f - b.hi_coef;
    const float attack = b.attack, release = b.release;
    float lo = b.lo_state, hi = b.hi_state, env = b.env;
    for (std::size_t k = 0; k < n; ++k) {
        const float v_in = x[k];
        lo = lo_c * lo + lo_k * v_in;
        lows[k] = lo;
        highs[k] = v_in - lo;
        hi = hi_c * hi + hi_k * v_in;
        const float v = std::fabs(v_in - hi);
        env = v + (env - v) * (v > env ? attack : release);
        levels[k] = std::max(env, 1e-9f);
    }
    b.lo_state = lo;
    b.hi_state = hi;
    b.env = env;

    const float quiet = b.quiet_below, threshold = set.threshold;
    std::array<float, PAIR_SLICE>& gains = levels;  // each level's reduction takes its place
    Vec4 peaks = Vec4{} + largest;
    std::size_t k = 0;
    for (; k + VEC4_LANES <= n; k += VEC4_LANES) {
        const Vec4 level = load4(&levels[k]);
        const auto quiet_lanes = level < quiet;
        Vec4 g{};
        if (__builtin_ia32_movmskps(std::bit_cast<Vec4>(quiet_lanes)) != 0xf) {
            const Vec4 over = fast_amp_to_db(level) - threshold;
            const Vec4 scaled = 0.75f * over;
            const Vec4 capped = 18.0f < scaled ? Vec4{} + 18.0f : scaled;  // std::min(scaled, 18)
            g = over > 0.0f ? capped : Vec4{};
            g = quiet_lanes ? Vec4{} : g;
            peaks = peaks < g ? g : peaks;  // as std::max(peak, g)
        }
        store4(&gains[k], g);
    }
    float peak = std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
    for (; k < n; ++k) {
        gains[k] = band_reduction(levels[k], quiet, threshold);
        peak = std::max(peak, gains[k]);
    }
    // The outputs last, band_output's operations four side by side, with the exponentials of the
    // run taken first (exp_run: std::exp's bits, four at a time).
    std::array<float, PAIR_SLICE> cuts;
    for (k = 0; k + VEC4_LANES <= n; k += VEC4_LANES) store4(&cuts[k], -load4(&gains[k]) * DB_TO_GAIN);
    for (; k < n; ++k) cuts[k] = -gains[k] * DB_TO_GAIN;
    exp_run({cuts.data(), n});
    for (k = 0; k + VEC4_LANES <= n; k += VEC4_LANES) {
        const Vec4 g = load4(&gains[k]), high = load4(&highs[k]);
        store4(&y[k], load4(&lows[k]) + (g == 0.0f ? high : high * load4(&cuts[k])));
    }
    for (; k < n; ++k) y[k] = lows[k] + (gains[k] == 0.0f ? highs[k] : highs[k] * cuts[k]);
    if (n > 0) b.gain_reduction = gains[n - 1];
    largest = peak;
    return true;
}

}  // namespace

float de_ess_pair_run(std::array<DeEssBand, 2>& bands, std::span<const float> in, std::span<float> out,
                      const DeEssBandSettings& first, const DeEssBandSettings& second) noexcept {
    float largest = 0.0f;
    for (std::size_t from = 0; from < in.size(); from += PAIR_SLICE) {
        const std::size_t n = std::min(PAIR_SLICE, in.size() - from);
        const auto x = in.subspan(from, n);
        const auto y = out.subspan(from, n);
        // The largest reduction of either band is the section's; in any order, as none is NaN.
        float slice_largest = largest;
        const std::array<DeEssBand, 2> before = bands;
        const bool one = Kernel<band_run>::run(bands[0], x, y, first, slice_largest);
        const bool two =
            Kernel<band_run>::run(bands[1], one ? std::span<const float>(y) : x, y, second, slice_largest);
        if (!one && !two) std::ranges::copy(x, y.begin());
        if (span_finite(y)) {
            largest = slice_largest;
            continue;
        }
        // A non-finite output starts both bands over where it occurs: sample by sample instead.
        bands = before;
        for (std::size_t k = 0; k < n; ++k) {
            float v = band_step(bands[0], x[k], first.amount, first.freq, first.threshold);
            v = band_step(bands[1], v, second.amount, second.freq, second.threshold);
            if (!std::isfinite(v)) bands = {de_ess_band_new(bands[0].rate), de_ess_band_new(bands[0].rate)};
            largest = std::max(largest, std::max(bands[0].gain_reduction, bands[1].gain_reduction));
            y[k] = v;
        }
    }
    return largest;
}

SmartDeEsser smart_de_esser_new(float rate) noexcept {
    SmartDeEsser d;
    d.rate = rate;
    for (Biquad& f : d.detect) f.c = PASS_THROUGH_COEFFS;
    for (Biquad& f : d.cut) f.c = PASS_THROUGH_COEFFS;
    d.env_attack = time_constant_coeff(0.0008f, rate);
    d.env_release = time_constant_coeff(0.06f, rate);
    d.gr_attack = time_constant_coeff(0.001f, rate);
    d.gr_release = time_constant_coeff(0.05f, rate);
    d.ref_coef = 1.0f - std::exp(-TWO_PI_F * 3000.0f / rate);
    d.freq = -1.0f;  // so that the first tuning always runs
    deesser_frequency(d, 4000.0f);
    return d;
}

void deesser_frequency(SmartDeEsser& d, float freq) noexcept {
    const float f = std::clamp(freq, 2000.0f, 10000.0f);
    if (std::fabs(f - d.freq) < 1.0f) return;
    d.freq = f;
    const float top = std::max(1.5f * f, std::min(0.42f * d.rate, 14000.0f));
    const float span = std::log2(top / f);
    for (std::size_t k = 0; k < SMART_BANDS; ++k) {
        d.centre[k] = f * std::exp2(span * static_cast<float>(k) / 7.0f);
        const float w = clamped_w(d.rate, d.centre[k]);
        const float c = std::cos(w);
        const float alpha = std::sin(w) / 6.0f;  // Q 3
        d.detect[k].c = {alpha / (1.0f + alpha), 0.0f, -alpha / (1.0f + alpha), -2.0f * c / (1.0f + alpha),
                         (1.0f - alpha) / (1.0f + alpha)};
        const float alpha5 = std::sin(w) / 10.0f;  // unity peaking at the new centre
        const float a0 = 1.0f + alpha5;
        d.cut[k].c = {1.0f, -2.0f * c / a0, (1.0f - alpha5) / a0, -2.0f * c / a0, (1.0f - alpha5) / a0};
        d.applied[k] = 0.0f;  // redesigned at the next 16th sample once the reduction is audible
    }
}

SmartAmount smart_amount(float deess) noexcept {
    const float d = std::clamp(deess, 0.0f, 1.0f);
    return {.d = d, .offset = -4.0f - 16.0f * d, .slope = 0.4f * d + 0.5f, .limit = 15.0f * d + 3.0f};
}

float smart_de_esser_process(SmartDeEsser& d, float x, const SmartAmount& a, float freq) noexcept {
    deesser_frequency(d, freq);
    d.ref_state += (x - d.ref_state) * d.ref_coef;
    const float r = std::fabs(d.ref_state);
    d.ref_env = r + (d.ref_env - r) * (r > d.ref_env ? d.env_attack : d.env_release);
    const float ref = fast_amp_to_db(std::max(d.ref_env, 1e-7f));
    ++d.counter;
    const bool redesign = d.counter % REDESIGN_EVERY == 0;

    float y = x;
    float largest = 0.0f;
    for (std::size_t k = 0; k < SMART_BANDS; ++k) {
        const float b = std::fabs(biquad_process(d.detect[k], x));  // every band hears the input
        float& e = d.env[k];
        e = b + (e - b) * (b > e ? d.env_attack : d.env_release);
        float target = 0.0f;
        if (a.d > 0.001f && e > 1e-5f)
            target =
                std::clamp((fast_amp_to_db(std::max(e, 1e-7f)) - ref - a.offset) * a.slope, 0.0f, a.limit);
        float& g = d.smoothed[k];
        g = target + (g - target) * (target > g ? d.gr_attack : d.gr_release);
        if (redesign && std::fabs(g - d.applied[k]) > REDESIGN_STEP_DB) {
            d.applied[k] = g;
            d.cut[k].c = peaking_cut(d.rate, d.centre[k], g);
        }
        y = biquad_process(d.cut[k], y);
        d.held[k] = std::max(d.held[k], g);
        largest = std::max(largest, g);
    }
    d.gain_reduction = largest;
    return y;
}

}  // namespace keld
