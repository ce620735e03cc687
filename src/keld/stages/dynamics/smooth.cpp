/*
 * Turns down narrow resonances in one channel, sample by sample. The audio runs through twenty
 * peaking filters in series while a copy goes into a ring. Once per hop the windowed ring is
 * transformed and compared region by region, which yields target cuts and centres; every 16
 * samples the smoothed values move towards them and filters that moved enough are redesigned. The
 * steps share SmoothState alone, whose sizes, bin ranges and nominal centres must be set up before
 * the first sample.
 */
#include "keld/stages/dynamics/smooth.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"

namespace keld {
namespace {

constexpr std::uint32_t STEP = 16;  // samples per smoother step
constexpr float LOWEST_CENTRE = 80.0f;
// A filter is redesigned when its cut strays more than 0.05 dB from the designed one, or its
// centre would move over 0.2 % in one step. With a glide of 0.15, the centre test by itself stops
// about 1.3 % short of the target.
constexpr float MOVE_DB = 0.05f;
constexpr float MOVE_RATIO = 0.002f;
constexpr float GLIDE = 0.15f;  // share of the log distance to the target per step

struct ModeRow {
    float attack_s, release_s, q;
};
constexpr std::array<ModeRow, 2> MODES{ModeRow{0.012f, 0.12f, 2.0f}, ModeRow{0.004f, 0.06f, 4.5f}};

// Share of the distance to the target left after one step: 12 ms at 48 kHz gives exp(-16/576) =
// 0.973, so a step closes about 2.7 %.
float step_coef(float rate, float tau_s) noexcept {
    return std::exp(-static_cast<float>(STEP) / (tau_s * rate));
}

// RBJ peaking filter cutting `cut_db` dB at `freq`.
BiquadCoeffs peaking(float rate, float freq, float q, float cut_db) noexcept {
    const float f = std::clamp(freq, 10.0f, std::max(10.0f, 0.45f * rate));
    const float w = TWO_PI_F * f / rate;
    const float alpha = std::sin(w) / (2.0f * q);
    // The gain at the centre is A squared, hence 40 and not 20: a 12 dB cut gives A = 0.501 and a
    // gain of 0.251. At 0 dB numerator and denominator match and the input passes unchanged.
    const float A = std::pow(10.0f, -cut_db / 40.0f);
    const float a0 = 1.0f + alpha / A;
    const float c = -2.0f * std::cos(w) / a0;
    return {(1.0f + alpha * A) / a0, c, (1.0f - alpha * A) / a0, c, (1.0f - alpha / A) / a0};
}

// Crossfade over log frequency: 0.5 at the split, about 0.998 an octave above it and 0.002 an
// octave below.
float logistic_step(float centre, float split) noexcept {
    return 1.0f / (1.0f + std::exp(-6.0f * std::log2(centre / split)));
}

}  // namespace

SmoothState dynamics_band_helper_new(float rate) {
    SmoothState s;
    // The size grows with the rate to keep bins about equally wide: 23.4 Hz at 48, 96 and 192 kHz.
    s.n = rate <= 50000.0f ? 2048 : rate <= 100000.0f ? 4096 : 8192;
    s.fft = fft_new(s.n);
    s.rate = rate;
    s.ring.assign(s.n, 0.0f);
    s.hop = s.n / 8;
    s.window.resize(s.n);
    for (std::uint64_t i = 0; i < s.n; ++i)
        s.window[i] = 0.5f - 0.5f * std::cos(TWO_PI_F * static_cast<float>(i) / static_cast<float>(s.n));
    s.re.assign(s.n, 0.0f);
    s.im.assign(s.n, 0.0f);

    const float span = std::log2(std::min(0.42f * rate, 14000.0f) / LOWEST_CENTRE);
    const float bin = rate / static_cast<float>(s.n);
    // Half the spacing between centres, as a ratio, so neighbouring regions meet. At 48 kHz the
    // first runs from 69.8 to 91.6 Hz, which rounds outwards to bins 2 and 3.
    const float half = std::exp2(span / 38.0f);
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        const float c = LOWEST_CENTRE * std::exp2(static_cast<float>(k) * span / 19.0f);
        s.nominal[k] = s.centre[k] = s.target_centre[k] = c;
        s.lo[k] = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(c / half / bin)));
        s.hi[k] =
            std::min(std::max(s.lo[k] + 1, static_cast<std::uint64_t>(std::ceil(c * half / bin))), s.n / 2);
        s.filter[k].c = PASS_THROUGH_COEFFS;
    }
    s.weight.fill(1.0f);
    s.attack = step_coef(rate, MODES[0].attack_s);
    s.release = step_coef(rate, MODES[0].release_s);
    s.q = MODES[0].q;
    // The low split is clamped to at least 40, so -1 never matches and the first call computes the
    // weights.
    s.weight_inputs.fill(-1.0f);
    return s;
}

// The mode's q has to be restored before the last call, which designs the filters with it.
void smooth_reset(SmoothState& s) noexcept {
    s.mode = 0;
    s.attack = step_coef(s.rate, MODES[0].attack_s);
    s.release = step_coef(s.rate, MODES[0].release_s);
    s.q = MODES[0].q;
    s.counter = 0;
    s.weight.fill(1.0f);
    s.weight_inputs.fill(-1.0f);
    spectral_smoother_reset(s);
}

void dynamics_band_process(SmoothState& s, std::uint64_t mode) noexcept {
    const std::uint64_t m = mode != 0 ? 1 : 0;
    if (m == s.mode) return;
    s.mode = m;
    s.attack = step_coef(s.rate, MODES[m].attack_s);
    s.release = step_coef(s.rate, MODES[m].release_s);
    s.q = MODES[m].q;
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        if (m == 0) s.centre[k] = s.target_centre[k] = s.nominal[k];  // snap back to the grid
        // Only the coefficients change: the cut in force carries over to the new q.
        s.filter[k].c = peaking(s.rate, s.centre[k], s.q, s.applied[k]);
    }
}

void dynamics_band_helper(SmoothState& s, float xlo, float xhi,
                          const std::array<float, 3>& regions) noexcept {
    const float lo = std::clamp(xlo, 40.0f, 8000.0f);
    const float hi = std::min(std::max(1.25f * lo, xhi), 16000.0f);
    const std::array<float, 5> inputs{lo, hi, regions[0], regions[1], regions[2]};
    if (inputs == s.weight_inputs) return;
    s.weight_inputs = inputs;
    const float low = std::clamp(regions[0], 0.0f, 2.0f);
    const float mid = std::clamp(regions[1], 0.0f, 2.0f);
    const float high = std::clamp(regions[2], 0.0f, 2.0f);
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        const float r = logistic_step(s.nominal[k], lo);
        const float o = logistic_step(s.nominal[k], hi);
        // The three shares add up to 1, as hi is at least 1.25 x lo; equal regions therefore weigh
        // all bands alike.
        s.weight[k] = (1.0f - r) * low + std::max(r - o, 0.0f) * mid + o * high;
    }
}

void smooth_process(SmoothState& s, float amount) noexcept {
    const std::uint64_t n = s.n;
    for (std::uint64_t i = 0; i < n; ++i) {
        s.re[i] = s.ring[(s.write + i) % n] * s.window[i];  // oldest sample first
        s.im[i] = 0.0f;
    }
    fft_transform(s.fft, s.re, s.im, false);
    const auto power = [&](std::uint64_t b) { return s.re[b] * s.re[b] + s.im[b] * s.im[b]; };

    std::array<float, SMOOTH_BANDS> level{};
    std::array<std::uint64_t, SMOOTH_BANDS> peak_bin{};
    // The Hann window averages 0.5 and a real sine splits over two mirrored bins, so its peak
    // magnitude is n / 4.
    const float full_scale = static_cast<float>(n / 4) * static_cast<float>(n / 4);  // a full-scale sine
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        float p = 0.0f;
        peak_bin[k] = s.lo[k];
        for (std::uint64_t b = s.lo[k]; b < s.hi[k]; ++b) {
            if (power(b) > p) {
                p = power(b);
                peak_bin[k] = b;
            }
        }
        level[k] = 10.0f * std::log10(p / full_scale + 1e-20f);
    }

    const bool cut_mode = s.mode == 1;
    const float depth = cut_mode ? 6.0f + 10.0f * amount : 4.0f + 6.0f * amount;
    const float factor = cut_mode ? 1.0f : 0.65f;
    const float bin = s.rate / static_cast<float>(n);
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        float left = 0.0f, right = 0.0f;
        int nl = 0, nr = 0;
        for (std::size_t j = 1; j <= 3; ++j) {
            if (k >= j) left += level[k - j], ++nl;
            if (k + j < SMOOTH_BANDS) right += level[k + j], ++nr;
        }
        float reference, edge = 0.0f;
        if (nl > 0 && nr > 0) {
            // Taking the louder side keeps a plain spectral slope from counting as a resonance.
            // The outermost bands have one side only and must stand out 6 dB more.
            reference = std::max(left / static_cast<float>(nl), right / static_cast<float>(nr));
        } else {
            reference = nl > 0 ? left / static_cast<float>(nl) : right / static_cast<float>(nr);
            edge = 6.0f;
        }
        float cut = 0.0f;
        if (amount > 0.001f && s.weight[k] > 0.001f && level[k] > -80.0f) {
            // With amount 0.5, mode 0 and a band 12 dB above its reference: (12 - 6) x 0.65 = 3.9
            // dB, under the depth of 7. A weight of 2 could double a 16 dB depth, hence the 24 dB
            // cap.
            const float t = std::clamp(
                ((level[k] - reference) - (2.0f + 8.0f * (1.0f - amount)) - edge) * factor, 0.0f, depth);
            cut = std::min(s.weight[k] * t, 24.0f);
        }
        s.target[k] = cut;
        if (!cut_mode) {
            s.target_centre[k] = s.nominal[k];
        } else if (cut > 0.0f) {
            // With no cut the last target centre stays, so a fading filter doesn't jump elsewhere.
            // Otherwise a parabola through three magnitudes places the peak between bins: 0.5, 1,
            // 0.7 gives delta 0.125.
            const std::uint64_t b = peak_bin[k];
            float delta = 0.0f;
            if (b != 0 && b + 1 < n / 2) {
                const float am = std::sqrt(power(b - 1)), a0 = std::sqrt(power(b)),
                            ap = std::sqrt(power(b + 1));
                const float d = am - 2.0f * a0 + ap;
                if (std::fabs(d) > 1e-12f) delta = std::clamp(0.5f * (am - ap) / d, -0.5f, 0.5f);
            }
            s.target_centre[k] = std::clamp((static_cast<float>(b) + delta) * bin,
                                            std::max(static_cast<float>(s.lo[k]) * bin, 20.0f),
                                            static_cast<float>(s.hi[k]) * bin);
        }
    }
}

void spectral_smoother_process(SmoothState& s) noexcept {
    float largest = 0.0f;
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        const float t = s.target[k];
        float& g = s.smoothed[k];
        g = t + (g - t) * (t > g ? s.attack : s.release);
        const float f_cur = s.centre[k];
        const float f_t = g > MOVE_DB ? s.target_centre[k] : f_cur;
        // Equal steps in log frequency: from 1000 Hz towards 2000 Hz the first step lands at 1110
        // Hz.
        const float f_new = f_cur * std::pow(f_t / f_cur, GLIDE);
        if (std::fabs(g - s.applied[k]) > MOVE_DB || std::fabs(f_new / f_cur - 1.0f) > MOVE_RATIO) {
            s.applied[k] = g;
            s.centre[k] = f_new;
            s.filter[k].c = peaking(s.rate, f_new, s.q, g);
        }
        s.held[k] = std::max(s.held[k], g);
        largest = std::max(largest, g);
    }
    s.largest_cut = largest;
}

void spectral_smoother_reset(SmoothState& s) noexcept {
    std::ranges::fill(s.ring, 0.0f);
    s.write = 0;
    s.hop_count = 0;
    for (std::size_t k = 0; k < SMOOTH_BANDS; ++k) {
        s.applied[k] = s.target[k] = s.smoothed[k] = s.held[k] = 0.0f;
        s.centre[k] = s.target_centre[k] = s.nominal[k];
        // Replaces the whole filter, so its memory is cleared along with the coefficients; mode, q
        // and weights stay.
        s.filter[k] = {.c = peaking(s.rate, s.nominal[k], s.q, 0.0f)};
    }
    s.largest_cut = 0.0f;
}

float smooth_sample(SmoothState& s, const SmoothSettings& settings, float x) noexcept {
    dynamics_band_process(s, settings.mode);
    dynamics_band_helper(s, settings.xlo, settings.xhi, settings.regions);
    // A non-finite sample would spoil every analysis until it left the ring, so zero is stored
    // instead.
    s.ring[s.write] = std::isfinite(x) ? x : 0.0f;
    s.write = (s.write + 1) % s.n;
    if (++s.hop_count == s.hop) {
        s.hop_count = 0;
        smooth_process(s, std::clamp(settings.amount, 0.0f, 1.0f));
    }
    // Runs after the analysis so that a step due on the same sample already uses the new targets.
    if (++s.counter % STEP == 0) spectral_smoother_process(s);
    float y = x;
    for (Biquad& f : s.filter) y = biquad_process(f, y);
    // Bad values left in filter memory would feed into later outputs, so the state is cleared and
    // this sample passes unfiltered.
    if (!std::isfinite(y)) {
        spectral_smoother_reset(s);
        return x;
    }
    return y;
}

}  // namespace keld
