#pragma once
// The loop of frame_bands_run as an always-inline body: the five output bands and the loudness
// meter's weighting over a run, with room for a caller's own per-sample work in the same loop.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "keld/dsp/vec4.h"
#include "keld/engine/frame_history.h"
#include "keld/engine/loudness_meter.h"

namespace keld {
namespace frame_bands_detail {

// The loudness meter's weighting, both filters of both channels in one Vec4 with loudness_feed's
// operations per lane: the shelf in lanes 0 and 1 takes pair i while the high-pass in lanes 2 and
// 3 takes the shelf's output of pair i - 1, so that the two filters, which feed one another, step
// together.
struct WeightingLanes {
    Vec4 b0, b1, b2, a1, a2, s1, s2;
};

[[gnu::always_inline]] inline WeightingLanes weighting_lanes(const LoudnessFeed& f) noexcept {
    const auto lanes = [](const LoudnessFeed::Pair& shelf, const LoudnessFeed::Pair& highpass) {
        return Vec4{shelf[0], shelf[1], highpass[0], highpass[1]};
    };
    const LoudnessFeed::PairBiquad &sh = f.shelf, &hp = f.highpass;
    return {.b0 = lanes(sh.b0, hp.b0),
            .b1 = lanes(sh.b1, hp.b1),
            .b2 = lanes(sh.b2, hp.b2),
            .a1 = lanes(sh.a1, hp.a1),
            .a2 = lanes(sh.a2, hp.a2),
            .s1 = lanes(sh.s1, hp.s1),
            .s2 = lanes(sh.s2, hp.s2)};
}

// One step of the four lanes; returns their outputs.
[[gnu::always_inline]] inline Vec4 weighting_step(WeightingLanes& w, Vec4 x) noexcept {
    const Vec4 y = w.b0 * x + w.s1;
    w.s1 = w.b1 * x - w.a1 * y + w.s2;
    w.s2 = w.b2 * x - w.a2 * y;
    return y;
}

// The lanes where `keep` is set take their state from `before`: a step that only one filter takes.
[[gnu::always_inline]] inline void weighting_keep(WeightingLanes& w, const WeightingLanes& before,
                                                  Bits4 keep) noexcept {
    const auto pick = [&](Vec4 now, Vec4 old) {
        return std::bit_cast<Vec4>((std::bit_cast<Bits4>(old) & keep) | (std::bit_cast<Bits4>(now) & ~keep));
    };
    w.s1 = pick(w.s1, before.s1);
    w.s2 = pick(w.s2, before.s2);
}

// A high-pass output pair into the block's sum, as loudness_feed adds it: both squares in one
// vector of two doubles.
[[gnu::always_inline]] inline void weighting_sum(double& sum, Vec4 y) noexcept {
    const __m128d z = _mm_cvtps_pd(_mm_movehl_ps(y, y));
    const __m128d squares = _mm_mul_pd(z, z);
    sum += squares[0] + squares[1];
}

}  // namespace frame_bands_detail

// frame_bands_run's loop, for a kernel built for the baseline and for AVX2: the two chains side by
// side keep more values alive than the baseline's two-operand forms hold without copies, which the
// AVX2 build's three-operand forms do not need (the same operations per lane, no fused
// multiply-add). `beside(i, mono[i], left[i], right[i])` runs in the same loop for each sample in
// order: a caller's own chains wait on their latencies beside these. [audio-thread]
template <class Beside>
[[gnu::always_inline]] inline void frame_bands_body(FrameRecorder& f, LoudnessFeed& loudness,
                                                    const float* mono, const float* left, const float* right,
                                                    std::size_t n, Beside&& beside) noexcept {
    using namespace frame_bands_detail;
    // The four low-pass pairs side by side, a pair in each lane of two registers (a pair's state
    // depends only on itself), and the peaks of the four bands below the top in a third: each lane
    // does frame_bands_tick's operations.
    static_assert(OUTPUT_BAND_COUNT == 5);
    if (n == 0) return;
    constexpr std::uint32_t MAGNITUDE_BITS = 0x7fffffff;  // all but the sign
    // The lanes a step of one filter alone leaves as they were.
    constexpr Bits4 KEEP_HIGHPASS{0, 0, ~0u, ~0u}, KEEP_SHELF{~0u, ~0u, 0, 0};
    const auto lanes = [&](std::size_t stage) {
        const auto& s = f.bands.state;
        return Vec4{s[0][stage], s[1][stage], s[2][stage], s[3][stage]};
    };
    const Vec4 coef = load4(f.bands.coef.data());
    Vec4 s0 = lanes(0), s1 = lanes(1);
    Vec4 peak = load4(&f.b[frame_at::OUTPUT_BANDS]);
    float top_peak = f.b[frame_at::OUTPUT_BANDS + 4];
    // In locals: the samples cannot alias them there. The first pair goes through the shelf alone.
    WeightingLanes w = weighting_lanes(loudness);
    double sum = loudness.sum;
    const WeightingLanes start = w;
    Vec4 y = weighting_step(w, Vec4{left[0], right[0], 0.0f, 0.0f});
    weighting_keep(w, start, KEEP_HIGHPASS);
    const auto bands = [&](float x) {
        s0 += (x - s0) * coef;
        s1 += (s0 - s1) * coef;
        // The lowest band is its pair's output, less an exact 0 (which leaves every value as it is).
        const Vec4 band = s1 - __builtin_shufflevector(s1, Vec4{}, 4, 0, 1, 2);
        const Vec4 magnitude = std::bit_cast<Vec4>(std::bit_cast<Bits4>(band) & MAGNITUDE_BITS);
        peak = peak < magnitude ? magnitude : peak;  // as std::max(peak, |band|)
        top_peak = std::max(top_peak, std::fabs(x - s1[3]));
    };
    bands(mono[0]);
    beside(std::size_t{0}, mono[0], left[0], right[0]);
    for (std::size_t i = 1; i < n; ++i) {
        y = weighting_step(w, Vec4{left[i], right[i], y[0], y[1]});
        weighting_sum(sum, y);
        bands(mono[i]);
        beside(i, mono[i], left[i], right[i]);
    }
    // The last pair through the high-pass alone.
    const WeightingLanes end = w;
    y = weighting_step(w, Vec4{0.0f, 0.0f, y[0], y[1]});
    weighting_keep(w, end, KEEP_SHELF);
    weighting_sum(sum, y);
    for (std::size_t j = 0; j < 2; ++j) {
        loudness.shelf.s1[j] = w.s1[j];
        loudness.shelf.s2[j] = w.s2[j];
        loudness.highpass.s1[j] = w.s1[j + 2];
        loudness.highpass.s2[j] = w.s2[j + 2];
    }
    loudness.sum = sum;
    for (std::size_t k = 0; k + 1 < OUTPUT_BAND_COUNT; ++k) f.bands.state[k] = {s0[k], s1[k]};
    store4(&f.b[frame_at::OUTPUT_BANDS], peak);
    f.b[frame_at::OUTPUT_BANDS + 4] = top_peak;
}

}  // namespace keld
