/*
 * Collects per-frame values and output band peaks and stores them in ring histories that are read
 * by age. The staging calls copy frame `a` into a small ring every `length` samples.
 * frame_publish_run, on a count of its own, takes the oldest staged frame, lays the output pass's
 * values from `f.b` over it and writes it to the take's history, while frame_publish_staged passes
 * staged frames on as they are. Writers store the cells before the frame count, and history_value
 * reads the count before the cells.
 */
#include "keld/engine/frame_history.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"
#include "keld/dsp/instruction_set.h"
#include "keld/engine/frame_bands_body.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {
namespace {

// Four splits make five bands: the lowest lies below the first, the top one above the last.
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
    // Slots are counted without end and wrapped here, so a full history overwrites its oldest
    // frame.
    const std::size_t base = (slot % HISTORY_FRAMES) * FRAME_VALUES;
    for (std::size_t i = 0; i < FRAME_VALUES; ++i) cells[base + i].store(frame[i], std::memory_order_relaxed);
}

template <class Cells>
float read_value(const Cells& cells, std::uint64_t written, std::size_t index, std::uint64_t age) noexcept {
    // Age 0 is the newest frame. An index or age outside what is held gives NaN, and the test also
    // keeps the subtraction below from going under 0.
    if (index >= FRAME_VALUES || age >= std::min<std::uint64_t>(written, HISTORY_FRAMES))
        return std::numeric_limits<float>::quiet_NaN();
    // With 5 frames written, age 0 is slot 4 and age 4 is slot 0.
    const std::uint64_t slot = (written - 1 - age) % HISTORY_FRAMES;
    return cells[slot * FRAME_VALUES + index].load(std::memory_order_relaxed);
}

// The oldest staged frame not yet taken; a ring overrun skips to the oldest one kept.
const Frame* next_staged(FrameRecorder& f) noexcept {
    if (f.taken == f.staged) return nullptr;
    // If the ring held 4 frames, with 10 staged and 2 taken, `taken` would jump to 6 and frames 6
    // to 9 would remain.
    if (f.staged - f.taken > FRAME_STAGING) f.taken = f.staged - FRAME_STAGING;
    return &f.staging[f.taken++ % FRAME_STAGING];
}

}  // namespace

// At least 1, so a very low rate still gives a length the counters can reach.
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

// Unlike frame_restart_b this also clears the values kept between frames. The frame length and the
// filter coefficients stay.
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
        // With length 100 and stage_count 30, 69 ticks only count. A run of 69 ends here at 99,
        // and a run of 70 goes on to stage a frame.
        if (count <= counting) {
            f.stage_count += count;
            return;
        }
        f.stage_count += counting;
        count -= counting + 1;
        frame_stage_tick(f, a);
    }
}

// Each split is two one-pole low-passes in a row, and a band is the difference between
// neighbouring splits. The five bands of a sample therefore add up to `x`, apart from rounding.
// The loop must go upwards, since band k needs the state that split k - 1 has just reached.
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
        // The peak holds over the whole frame, until frame_restart_b clears it after publishing.
        peak = std::max(peak, std::fabs(band[k]));
    }
}

namespace {

// The bands and the meter with nothing beside them.
[[gnu::always_inline]] inline void bands_body(FrameRecorder& f, LoudnessFeed& loudness, const float* mono,
                                              const float* left, const float* right, std::size_t n) noexcept {
    frame_bands_body(f, loudness, mono, left, right, n, [](std::size_t, float, float, float) {});
}

}  // namespace

void frame_bands_run(FrameRecorder& f, LoudnessFeed& loudness, std::span<const float> mono,
                     std::span<const float> left, std::span<const float> right) noexcept {
    // The length comes from `mono`, so `left` and `right` must be at least as long.
    Kernel<&bands_body>::run(f, loudness, mono.data(), left.data(), right.data(), mono.size());
}

// With length 100 and a count of 40 this gives 60. It never gives 0, so a caller that splits its
// block by it always advances.
std::uint64_t frame_publish_left(const FrameRecorder& f) noexcept {
    return f.publish_count < f.length ? f.length - f.publish_count : 1;
}

void frame_publish_run(FrameRecorder& f, const Frame& a, TakeRecorder& take, bool rider_on,
                       std::uint64_t count, float short_term) noexcept {
    // At most one frame is published per call and any excess count is dropped, so `count` should
    // not exceed frame_publish_left.
    f.publish_count += count;
    if (f.publish_count < f.length) return;
    f.publish_count = 0;
    // The rider gain survives frame_restart_b, so a rider that is off has to be cleared here or
    // its last gain would go on being published.
    if (!rider_on) f.b[frame_at::RIDER_DB] = 0.0f;
    f.b[frame_at::SHORT_TERM] = short_term;
    const Frame* staged = next_staged(f);
    // With nothing staged, the frame still being filled stands in, so the history gains a frame at
    // every step. It is copied and not restarted.
    Frame out = staged ? *staged : a;
    for (std::size_t i = 0; i < FRAME_VALUES; ++i)
        if (from_b(i)) out[i] = f.b[i];
    const std::uint64_t written = take.history_frames.load(std::memory_order_relaxed);
    write_frame(take.history, written, out);
    // The release store pairs with the acquire load in history_value: a reader that sees the new
    // count also sees the cells written before it.
    take.history_frames.store(written + 1, std::memory_order_release);
    frame_restart_b(f.b);
}

// Empties the staging ring in one call, oldest first. Here `f.b` is not laid over the frames, so
// the values of the output pass stay as staged.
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
