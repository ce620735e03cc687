#include "keld/stages/dynamics/true_peak_guard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"
#include "keld/stages/dynamics/true_peak_guard_reference.h"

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

static_assert(TRUE_PEAK_POINTS == 8, "one eight-lane sum per channel");

// The helpers below are always inlined: called from the AVX2 kernel without inlining (a build
// without optimisation), a baseline function would take an eight-lane vector argument on the
// stack while the caller passes it in a register, and read garbage.
[[gnu::always_inline]] inline Vec4 magnitude(Vec4 x) noexcept {
    return x < 0.0f ? -x : x;
}

[[gnu::always_inline]] inline Vec4 low_half(Vec8 v) noexcept {
    return Vec4{v[0], v[1], v[2], v[3]};
}

[[gnu::always_inline]] inline Vec4 high_half(Vec8 v) noexcept {
    return Vec4{v[4], v[5], v[6], v[7]};
}

// Largest magnitude of the four sums, the left's low and high points first: NaNs fall as
// `m > v ? m : v` lets them.
[[gnu::always_inline]] inline float largest_of(Vec4 l0, Vec4 l1, Vec4 r0, Vec4 r1) noexcept {
    Vec4 m = magnitude(l0);
    for (const Vec4 v : {magnitude(l1), magnitude(r0), magnitude(r1)}) m = m > v ? m : v;
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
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
    return largest_of(l0, l1, r0, r1);
}

// interval_peak() for n pairs at once: `xl` and `xr` hold the WIDTH - 1 pairs before the first,
// then the n pairs, oldest first; `taps` the guard's taps row by row. All eight points of a
// channel in one eight-lane sum (two SSE registers in the baseline build, one in AVX2), added in
// the same order as interval_peak adds them: the same bits.
[[gnu::always_inline]] inline void interval_peaks_body(const float* xl, const float* xr, const float* taps,
                                                       float* peaks, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        const float* const nl = xl + i + WIDTH - 1;  // the newest pair of the window
        const float* const nr = xr + i + WIDTH - 1;
        Vec8 l{}, r{};
        for (std::size_t j = 0; j < WIDTH; ++j) {
            Vec8 t;
            std::memcpy(&t, taps + TRUE_PEAK_POINTS * j, sizeof t);
            l += *(nl - j) * t;
            r += *(nr - j) * t;
        }
        peaks[i] = largest_of(low_half(l), high_half(l), low_half(r), high_half(r));
    }
}

using IntervalPeaks = Kernel<&interval_peaks_body>;

// Pairs a run takes at a time: its window sits on the stack.
constexpr std::size_t GUARD_SLICE = 256;

// Points read together, after one look at whether their windows are quiet.
constexpr std::size_t GROUP = 16;

// Rounding room: a point's sum of WIDTH products strays from its exact value by far less.
constexpr float SUM_ROOM = 1.001f;

// How far a point's magnitude can go above the window's largest magnitude: the largest of the
// points' sums of tap magnitudes.
float reach_of(const TruePeakGuard& g) noexcept {
    float reach = 0.0f;
    for (std::size_t k = 0; k < TRUE_PEAK_POINTS; ++k) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < WIDTH; ++j) sum += std::fabs(g.taps[j][k]);
        reach = std::max(reach, sum);
    }
    return reach;
}

// The largest sample magnitude whose windows cannot reach the limiter's threshold at any point:
// a point's magnitude stays within the window's largest magnitude times the guard's reach. The
// limiter takes any peak at or below its threshold as unity gain, so such windows need not be
// read. [audio-thread]
float quiet_level(const TruePeakGuard& g, const ClipSettings& cs) noexcept {
    return LIMIT_THRESHOLD * db_to_gain(cs.ceiling_db) / (g.reach * SUM_ROOM);
}

// Whether every sample of both windows is at or below `quiet` (a NaN is not), four pairs side by
// side.
bool all_quiet(const float* xl, const float* xr, std::size_t n, float quiet) noexcept {
    std::size_t i = 0;
    Bits4 quiet_lanes = ~Bits4{};
    for (; i + 4 <= n; i += 4)
        quiet_lanes &=
            std::bit_cast<Bits4>((magnitude(load4(xl + i)) <= quiet) & (magnitude(load4(xr + i)) <= quiet));
    bool quiet_all = (quiet_lanes[0] & quiet_lanes[1] & quiet_lanes[2] & quiet_lanes[3]) != 0;
    for (; i < n; ++i) quiet_all &= std::fabs(xl[i]) <= quiet && std::fabs(xr[i]) <= quiet;
    return quiet_all;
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
    // The taps never change: their reach is worked out once, not per run.
    g.reach = reach_of(g);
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
    static_assert(sizeof g.taps == WIDTH * TRUE_PEAK_POINTS * sizeof(float));
    const float quiet = quiet_level(g, cs);
    for (std::size_t from = 0; from < n; from += GUARD_SLICE) {
        const std::size_t m = std::min(GUARD_SLICE, n - from);
        // The window: the ring's newest WIDTH - 1 pairs (it counts down from `pos`), then the slice.
        std::array<float, WIDTH - 1 + GUARD_SLICE> xl, xr;
        for (std::size_t k = 0; k + 1 < WIDTH; ++k) {
            xl[k] = g.ring_l[g.pos + WIDTH - 2 - k];
            xr[k] = g.ring_r[g.pos + WIDTH - 2 - k];
        }
        std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(from), m, xl.begin() + WIDTH - 1);
        std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(from), m, xr.begin() + WIDTH - 1);
        const std::span<float> p = peaks.subspan(from, m);
        // Which blocks of GROUP window pairs are quiet: a group's window lies within the block it
        // starts in and the next two (GROUP + WIDTH - 1 <= 3 x GROUP), so each pair is looked at
        // once. Quiet groups read as silence: the limiter leaves them at unity either way, and a
        // group whose blocks hold a loud pair outside its own window is read as the reference reads it.
        const std::size_t window = m + WIDTH - 1;
        std::array<bool, (WIDTH - 1 + GUARD_SLICE + GROUP - 1) / GROUP> block_quiet;
        for (std::size_t b = 0; b * GROUP < window; ++b)
            block_quiet[b] =
                all_quiet(&xl[b * GROUP], &xr[b * GROUP], std::min(GROUP, window - b * GROUP), quiet);
        for (std::size_t i = 0; i < m; i += GROUP) {
            const std::size_t count = std::min(GROUP, m - i);
            bool quiet_window = true;
            for (std::size_t b = i / GROUP; b <= (i + count + WIDTH - 2) / GROUP; ++b)
                quiet_window &= block_quiet[b];
            if (quiet_window)
                std::fill_n(p.begin() + static_cast<std::ptrdiff_t>(i), count, 0.0f);
            else
                IntervalPeaks::run(&xl[i], &xr[i], &g.taps[0][0], &p[i], count);
        }
        // A pair's gain covers the intervals on both its sides: each peak takes the larger of
        // itself and the one before, from the newest down so that each reads its neighbour as it
        // was (std::max's choice, four side by side).
        const float newest = p[m - 1];
        std::size_t i = m;
        for (; i >= VEC4_LANES + 1; i -= VEC4_LANES) {
            const Vec4 here = load4(&p[i - VEC4_LANES]), before = load4(&p[i - VEC4_LANES - 1]);
            store4(&p[i - VEC4_LANES], here < before ? before : here);
        }
        for (; i > 1; --i) p[i - 1] = std::max(p[i - 1], p[i - 2]);
        p[0] = std::max(p[0], g.last_peak);
        g.last_peak = newest;
        // Only the newest WIDTH pairs stay in the rings: those before them only move `pos` on.
        const std::size_t kept = std::min(m, WIDTH);
        g.pos = (g.pos + WIDTH - (m - kept) % WIDTH) % WIDTH;
        for (std::size_t k = m - kept; k < m; ++k) push(g, xl[WIDTH - 1 + k], xr[WIDTH - 1 + k]);
        // HALF pairs back from the newest.
        std::copy_n(xl.begin() + HALF - 1, m, left.begin() + static_cast<std::ptrdiff_t>(from));
        std::copy_n(xr.begin() + HALF - 1, m, right.begin() + static_cast<std::ptrdiff_t>(from));
    }
    limiter_run_peaks(g.limiter, cs, left, right, peaks, gains);
}

void true_peak_guard_run_reference(TruePeakGuard& g, const ClipSettings& cs, bool active,
                                   std::span<float> left, std::span<float> right, std::span<float> peaks,
                                   std::span<float> gains) noexcept {
    if (!active || !cs.limiter_on) return true_peak_guard_run(g, cs, active, left, right, peaks, gains);
    for (std::size_t i = 0; i < left.size(); ++i) {
        push(g, left[i], right[i]);
        const float p = interval_peak(g);
        peaks[i] = std::max(p, g.last_peak);
        g.last_peak = p;
        left[i] = g.ring_l[g.pos + HALF];
        right[i] = g.ring_r[g.pos + HALF];
    }
    limiter_run_peaks(g.limiter, cs, left, right, peaks, gains);
}

}  // namespace keld
