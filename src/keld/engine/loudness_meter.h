#pragma once
// Loudness of the output after ITU-R BS.1770: K-weighting, 100 ms blocks, momentary (400 ms),
// short-term (3 s) and integrated loudness with the relative gate on a 0.1 LU histogram.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "keld/dsp/biquad.h"

namespace keld {

inline constexpr std::size_t LOUDNESS_RING = 30;   // 100 ms blocks of the short-term window
inline constexpr std::size_t LOUDNESS_BINS = 760;  // 0.1 LU from -70 LUFS
inline constexpr float LOUDNESS_FLOOR = -70.0f;

struct LoudnessMeter {
    std::array<std::array<Biquad, 2>, 2> weighting{};  // per channel: high shelf, then high-pass
    double sum = 0.0;
    std::uint64_t count = 0;
    std::uint64_t block_len = 1;  // trunc(0.1 x rate)
    std::array<double, LOUDNESS_RING> ring{};
    std::uint64_t ring_pos = 0;
    std::array<double, LOUDNESS_BINS> bin_power{};
    std::array<std::uint32_t, LOUDNESS_BINS> bin_count{};
    double total_power = 0.0;
    std::uint64_t total_count = 0;
    float momentary = LOUDNESS_FLOOR, short_term = LOUDNESS_FLOOR, integrated = LOUDNESS_FLOOR;  // LUFS
};

// A silent meter for `rate` with no history. [any thread]
LoudnessMeter loudness_meter_new(float rate) noexcept;

// Silence and an empty history, the weighting kept. [audio-thread]
void loudness_meter_clear(LoudnessMeter& m) noexcept;

// The integrated measurement starts over: histogram and totals empty, the value at its floor; the
// momentary and short-term windows run on. [audio-thread]
void loudness_meter_restart_integrated(LoudnessMeter& m) noexcept;

// One output pair. [audio-thread]
void loudness_meter_push(LoudnessMeter& m, float left, float right) noexcept;

// Output pairs in order, as loudness_meter_push takes them one at a time, up to and including the
// first that completes a 100 ms block: the readings change only there. Returns how many it took
// (all of `left`, or fewer when a block completed). `right` is as long as `left`. [audio-thread]
std::size_t loudness_meter_run(LoudnessMeter& m, std::span<const float> left,
                               std::span<const float> right) noexcept;

// How many of the next `n` pairs the meter takes before its 100 ms block completes. [audio-thread]
inline std::size_t loudness_meter_room(const LoudnessMeter& m, std::size_t n) noexcept {
    return static_cast<std::size_t>(std::min<std::uint64_t>(n, m.block_len - m.count));
}

// The weighting filters of both channels side by side, one lane each, with biquad_process's
// arithmetic per lane, and the block's running sum: the meter's moving parts in locals over a
// stretch of pairs, so that a loop can feed it beside other work. loudness_meter_run is its use
// alone.
struct LoudnessFeed {
    using Pair = std::array<float, 2>;
    struct PairBiquad {
        Pair b0, b1, b2, a1, a2, s1, s2;
    };
    PairBiquad shelf, highpass;
    double sum = 0.0;
};

// The meter's filters and sum as they stand. [audio-thread]
LoudnessFeed loudness_feed_begin(const LoudnessMeter& m) noexcept;

// One output pair into the feed. [audio-thread]
[[gnu::always_inline]] inline void loudness_feed(LoudnessFeed& f, float left, float right) noexcept {
    const auto step = [](LoudnessFeed::PairBiquad& q, LoudnessFeed::Pair x) {
        LoudnessFeed::Pair y;
        for (std::size_t j = 0; j < 2; ++j) {
            y[j] = q.b0[j] * x[j] + q.s1[j];
            q.s1[j] = q.b1[j] * x[j] - q.a1[j] * y[j] + q.s2[j];
            q.s2[j] = q.b2[j] * x[j] - q.a2[j] * y[j];
        }
        return y;
    };
    const LoudnessFeed::Pair z = step(f.highpass, step(f.shelf, {left, right}));
    f.sum += static_cast<double>(z[0]) * z[0] + static_cast<double>(z[1]) * z[1];
}

// The feed's filters and sum back into the meter after `count` pairs, at most the room it had:
// the block ends when they complete it. [audio-thread]
void loudness_feed_end(LoudnessMeter& m, const LoudnessFeed& f, std::size_t count) noexcept;

}  // namespace keld
