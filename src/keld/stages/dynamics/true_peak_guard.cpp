#include "keld/stages/dynamics/true_peak_guard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/vec4.h"

namespace keld {
namespace {

constexpr std::size_t HALF = TRUE_PEAK_HALF;
constexpr std::size_t WIDTH = 2 * HALF;  // samples each point is read from
constexpr double KAISER_BETA = 5.0;

// Modified Bessel function of the first kind, order 0, by its power series.
double bessel_i0(double x) noexcept {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        const double f = x / (2.0 * k);
        term *= f * f;
        sum += term;
    }
    return sum;
}

std::uint64_t lookahead_of(float rate) noexcept {
    return std::max<std::uint64_t>(1,
                                   saturating_cast<std::uint64_t>(std::round(rate * TRUE_PEAK_LOOKAHEAD_S)));
}

// Stores a pair as the newest of the rings (they count down, as the oversampler's do).
void push(TruePeakGuard& g, float l, float r) noexcept {
    g.pos = g.pos == 0 ? WIDTH - 1 : g.pos - 1;
    g.ring_l[g.pos] = g.ring_l[g.pos + WIDTH] = l;
    g.ring_r[g.pos] = g.ring_r[g.pos + WIDTH] = r;
}

Vec4 magnitude(Vec4 x) noexcept {
    return x < 0.0f ? -x : x;
}

// Largest magnitude of both channels at the eight points of the interval that starts HALF
// samples before the newest pair.
float interval_peak(const TruePeakGuard& g) noexcept {
    const float* const wl = &g.ring_l[g.pos];
    const float* const wr = &g.ring_r[g.pos];
    Vec4 l0{}, l1{}, r0{}, r1{};
    for (std::size_t j = 0; j < WIDTH; ++j) {
        const Vec4 t0 = load4(&g.taps[j][0]), t1 = load4(&g.taps[j][4]);
        l0 += wl[j] * t0;
        l1 += wl[j] * t1;
        r0 += wr[j] * t0;
        r1 += wr[j] * t1;
    }
    Vec4 m = magnitude(l0);
    for (const Vec4 v : {magnitude(l1), magnitude(r0), magnitude(r1)}) m = m > v ? m : v;
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

}  // namespace

TruePeakGuard true_peak_guard_new(float rate) {
    TruePeakGuard g;
    // Window index j holds the sample HALF - j places after the interval's start.
    for (std::size_t k = 0; k < TRUE_PEAK_POINTS; ++k) {
        const double f = static_cast<double>(k) / TRUE_PEAK_POINTS;
        std::array<double, WIDTH> h{};
        double sum = 0.0;
        for (std::size_t j = 0; j < WIDTH; ++j) {
            const double t = static_cast<double>(HALF) - static_cast<double>(j) - f;
            if (k == 0) {
                h[j] = j == HALF ? 1.0 : 0.0;  // the sample itself, exactly
            } else {
                const double u = t / static_cast<double>(HALF);
                const double w =
                    bessel_i0(KAISER_BETA * std::sqrt(std::max(0.0, 1.0 - u * u))) / bessel_i0(KAISER_BETA);
                h[j] = std::sin(std::numbers::pi * t) / (std::numbers::pi * t) * w;
            }
            sum += h[j];
        }
        // Each point passes DC at exactly unity.
        for (std::size_t j = 0; j < WIDTH; ++j) g.taps[j][k] = static_cast<float>(h[j] / sum);
    }
    g.limiter = limiter_new(rate, lookahead_of(rate));
    true_peak_guard_reset(g);
    return g;
}

void true_peak_guard_reset(TruePeakGuard& g) noexcept {
    g.ring_l.fill(0.0f);
    g.ring_r.fill(0.0f);
    g.pos = 0;
    g.last_peak = 0.0f;
    limiter_reset(g.limiter);
}

std::uint64_t true_peak_guard_delay(float rate) noexcept {
    return HALF + lookahead_of(rate);
}

void true_peak_guard_run(TruePeakGuard& g, const ClipSettings& cs, bool active, std::span<float> left,
                         std::span<float> right, std::span<float> peaks, std::span<float> gains) noexcept {
    const std::size_t n = left.size();
    if (!active || !cs.limiter_on) {
        // Only the delays, so that the latency does not depend on the switches.
        for (std::size_t i = 0; i < n; ++i) {
            push(g, left[i], right[i]);
            left[i] = g.ring_l[g.pos + HALF];
            right[i] = g.ring_r[g.pos + HALF];
        }
        g.last_peak = 0.0f;
        ClipSettings off = cs;
        off.limiter_on = false;
        limiter_run(g.limiter, off, left, right, gains);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        push(g, left[i], right[i]);
        // A pair's gain covers the intervals on both its sides.
        const float p = interval_peak(g);
        peaks[i] = std::max(p, g.last_peak);
        g.last_peak = p;
        left[i] = g.ring_l[g.pos + HALF];
        right[i] = g.ring_r[g.pos + HALF];
    }
    limiter_run_peaks(g.limiter, cs, left, right, peaks, gains);
}

}  // namespace keld
