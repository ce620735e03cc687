#include "keld/engine/frame_history.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/dsp/vec4.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {
namespace {

constexpr std::array<float, OUTPUT_BAND_COUNT - 1> BAND_SPLITS_HZ{100.0f, 400.0f, 2500.0f, 8000.0f};

// Values that hold from frame to frame: the sung and tuned pitch and the harmony notes, the rider
// gain, the short-term loudness and the cleanup level.
constexpr bool kept(std::size_t i) noexcept {
    return (i >= 14 && i <= 19) || i == frame_at::RIDER_DB || i == frame_at::SHORT_TERM ||
           i == frame_at::LEVELER_DB || (i >= 50 && i <= 52);
}

// The values the output pass owns.
constexpr bool from_b(std::size_t i) noexcept {
    return i == frame_at::RIDER_DB || i == frame_at::LIMITER_GR || i == frame_at::OUTPUT ||
           i == frame_at::SHORT_TERM || (i >= frame_at::OUTPUT_BANDS && i < frame_at::OUTPUT_BANDS + 5);
}

template <class Cells>
void write_frame(Cells& cells, std::uint64_t slot, const Frame& frame) noexcept {
    const std::size_t base = (slot % HISTORY_FRAMES) * FRAME_VALUES;
    for (std::size_t i = 0; i < FRAME_VALUES; ++i) cells[base + i].store(frame[i], std::memory_order_relaxed);
}

template <class Cells>
float read_value(const Cells& cells, std::uint64_t written, std::size_t index, std::uint64_t age) noexcept {
    if (index >= FRAME_VALUES || age >= std::min<std::uint64_t>(written, HISTORY_FRAMES))
        return std::numeric_limits<float>::quiet_NaN();
    const std::uint64_t slot = (written - 1 - age) % HISTORY_FRAMES;
    return cells[slot * FRAME_VALUES + index].load(std::memory_order_relaxed);
}

// The oldest staged frame not yet taken; a ring overrun skips to the oldest one kept.
const Frame* next_staged(FrameRecorder& f) noexcept {
    if (f.taken == f.staged) return nullptr;
    if (f.staged - f.taken > FRAME_STAGING) f.taken = f.staged - FRAME_STAGING;
    return &f.staging[f.taken++ % FRAME_STAGING];
}

}  // namespace

std::uint64_t frame_length(float rate) noexcept {
    return std::max<std::uint64_t>(1, saturating_cast<std::uint64_t>(rate / FRAMES_PER_SECOND));
}

void frame_restart_a(Frame& a) noexcept {
    for (std::size_t i = 0; i < FRAME_VALUES; ++i)
        if (!kept(i)) a[i] = 0.0f;
    a[frame_at::GATE_GAIN] = 1.0f;
}

void frame_restart_b(Frame& b) noexcept {
    for (std::size_t i = 0; i < FRAME_VALUES; ++i)
        if (!kept(i)) b[i] = 0.0f;
}

FrameRecorder frame_recorder_new(float rate) noexcept {
    FrameRecorder f;
    f.length = frame_length(rate);
    for (std::size_t k = 0; k < BAND_SPLITS_HZ.size(); ++k)
        f.bands.coef[k] = 1.0f - std::exp(-TWO_PI_F * BAND_SPLITS_HZ[k] / rate);
    return f;
}

void frame_recorder_reset(FrameRecorder& f) noexcept {
    // Staged frames are dropped by the counts; their slots are overwritten before they are read.
    f.b.fill(0.0f);
    f.staged = f.taken = f.stage_count = f.publish_count = 0;
    for (auto& s : f.bands.state) s.fill(0.0f);
}

void frame_stage_tick(FrameRecorder& f, Frame& a) noexcept {
    if (++f.stage_count < f.length) return;
    f.stage_count = 0;
    f.staging[f.staged++ % FRAME_STAGING] = a;
    frame_restart_a(a);
}

void frame_stage_run(FrameRecorder& f, Frame& a, std::uint64_t count) noexcept {
    while (count > 0) {
        // The ticks before the one that stages only count.
        const std::uint64_t counting = f.stage_count + 1 < f.length ? f.length - 1 - f.stage_count : 0;
        if (count <= counting) {
            f.stage_count += count;
            return;
        }
        f.stage_count += counting;
        count -= counting + 1;
        frame_stage_tick(f, a);
    }
}

void frame_bands_tick(FrameRecorder& f, float x) noexcept {
    OutputBands& bands = f.bands;
    std::array<float, OUTPUT_BAND_COUNT> band;
    for (std::size_t k = 0; k + 1 < OUTPUT_BAND_COUNT; ++k) {
        std::array<float, 2>& s = bands.state[k];
        s[0] += (x - s[0]) * bands.coef[k];
        s[1] += (s[0] - s[1]) * bands.coef[k];
        band[k] = k == 0 ? s[1] : s[1] - bands.state[k - 1][1];
    }
    band[OUTPUT_BAND_COUNT - 1] = x - bands.state[OUTPUT_BAND_COUNT - 2][1];
    for (std::size_t k = 0; k < OUTPUT_BAND_COUNT; ++k) {
        float& peak = f.b[frame_at::OUTPUT_BANDS + k];
        peak = std::max(peak, std::fabs(band[k]));
    }
}

namespace {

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

// A high-pass output pair into the block's sum, as loudness_feed adds it.
[[gnu::always_inline]] inline void weighting_sum(double& sum, Vec4 y) noexcept {
    sum += static_cast<double>(y[2]) * y[2] + static_cast<double>(y[3]) * y[3];
}

// frame_bands_run's loop, built for the baseline and for AVX2: the two chains side by side keep
// more values alive than the baseline's two-operand forms hold without copies, which the AVX2
// build's three-operand forms do not need (the same operations per lane, no fused multiply-add).
[[gnu::always_inline]] inline void bands_body(FrameRecorder& f, LoudnessFeed& loudness, const float* mono,
                                              const float* left, const float* right, std::size_t n) noexcept {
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
        Vec4 band = s1 - __builtin_shufflevector(s1, s1, 0, 0, 1, 2);
        band[0] = s1[0];  // the lowest band is its pair's output
        const Vec4 magnitude = std::bit_cast<Vec4>(std::bit_cast<Bits4>(band) & MAGNITUDE_BITS);
        peak = peak < magnitude ? magnitude : peak;  // as std::max(peak, |band|)
        top_peak = std::max(top_peak, std::fabs(x - s1[3]));
    };
    bands(mono[0]);
    for (std::size_t i = 1; i < n; ++i) {
        y = weighting_step(w, Vec4{left[i], right[i], y[0], y[1]});
        weighting_sum(sum, y);
        bands(mono[i]);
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

}  // namespace

void frame_bands_run(FrameRecorder& f, LoudnessFeed& loudness, std::span<const float> mono,
                     std::span<const float> left, std::span<const float> right) noexcept {
    Kernel<&bands_body>::run(f, loudness, mono.data(), left.data(), right.data(), mono.size());
}

std::uint64_t frame_publish_left(const FrameRecorder& f) noexcept {
    return f.publish_count < f.length ? f.length - f.publish_count : 1;
}

void frame_publish_run(FrameRecorder& f, const Frame& a, TakeRecorder& take, bool rider_on,
                       std::uint64_t count, float short_term) noexcept {
    f.publish_count += count;
    if (f.publish_count < f.length) return;
    f.publish_count = 0;
    if (!rider_on) f.b[frame_at::RIDER_DB] = 0.0f;
    f.b[frame_at::SHORT_TERM] = short_term;
    const Frame* staged = next_staged(f);
    Frame out = staged ? *staged : a;
    for (std::size_t i = 0; i < FRAME_VALUES; ++i)
        if (from_b(i)) out[i] = f.b[i];
    const std::uint64_t written = take.history_frames.load(std::memory_order_relaxed);
    write_frame(take.history, written, out);
    take.history_frames.store(written + 1, std::memory_order_release);
    frame_restart_b(f.b);
}

void frame_publish_staged(FrameRecorder& f, PitchHistory& history) noexcept {
    while (const Frame* staged = next_staged(f)) {
        const std::uint64_t written = history.frame_writes.load(std::memory_order_relaxed);
        write_frame(history.frames, written, *staged);
        history.frame_writes.store(written + 1, std::memory_order_release);
    }
}

float history_value(const TakeRecorder& take, std::size_t index, std::uint64_t age) noexcept {
    return read_value(take.history, take.history_frames.load(std::memory_order_acquire), index, age);
}

float history_value(const PitchHistory& history, std::size_t index, std::uint64_t age) noexcept {
    return read_value(history.frames, history.frame_writes.load(std::memory_order_acquire), index, age);
}

}  // namespace keld
