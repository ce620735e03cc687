#pragma once
// The long stereo feedback delay shared by the delay section and the automatic throw: cubic reads,
// swept damping, optional saturation, a 250 Hz high-pass and a pitch shifter inside the loop.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/pitch_shift.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/dsp/vec4.h"

namespace keld {

struct LongDelay {
    DelayRing ring_l, ring_r;         // 4.1 s each
    PitchShiftLine shift_l, shift_r;  // 45 ms windows
    OnePole damp_l, damp_r;           // coefficients start at 0
    OnePole hp_l, hp_r;               // low-pass part of the in-loop high-pass
    std::uint64_t sweep_counter = 0;
    float rate = 0.0f;
    float smoothed_delay = 0.0f;  // samples; 0 = not yet set
    float base_damping_hz = 5000.0f;
    float sweep_phase = 0.0f;
    float pitch_semitones = 0.0f;
};

struct LongDelayInput {
    float x = 0.0f;
    float time_s = 0.0f;
    float feedback = 0.0f;
    bool pingpong = false;
    float drive = 0.0f;        // 0 .. 1; above 0.001 saturates the taps
    float sweep_depth = 0.0f;  // 1 sweeps the damping by +-3.5 octaves
    float sweep_rate = 0.0f;   // Hz
};

// Silent delay for `rate` (0.49 x rate must be at least 1 Hz). Allocates. [main-thread]
LongDelay long_delay_new(float rate);

// Silence: lines, shifters and filter states cleared, the delay glide and sweep restarted; the
// coefficients and the owner's block settings stay. [audio-thread]
void long_delay_clear(LongDelay& delay) noexcept;

// Per-block setup by the owning stage: the damping corner and the feedback pitch shift. [audio-thread]
void long_delay_set_block(LongDelay& delay, float base_damping_hz, float pitch_semitones) noexcept;

// One sample of the delay line: the two taps, before the input is pushed. [audio-thread]
StereoSample mod_filter_tick(LongDelay& delay, const LongDelayInput& in) noexcept;

// What mod_filter_tick does to a plain line (no sweep, drive or pitch shift) with inputs that a
// stretch of samples shares, worked out once for the stretch.
struct PlainLineRun {
    float target = 0.0f;  // delay in samples the glide heads for
    float feedback = 0.0f;
    bool pingpong = false;
};

// Whether mod_filter_tick with `in` (and `pitch_semitones` set) only glides, reads, filters and
// pushes. [thread-safe]
bool long_delay_is_plain(const LongDelayInput& in, float pitch_semitones) noexcept;

// The stretch's values for `in`. [thread-safe]
PlainLineRun plain_line_run(const LongDelay& delay, const LongDelayInput& in) noexcept;

namespace long_delay_detail {
inline constexpr float DELAY_SMOOTHING = 0.0005f;  // per sample

// The delay glides towards the target, starting there after a clear.
[[gnu::always_inline]] inline float glide(LongDelay& d, float target) noexcept {
    if (!(d.smoothed_delay > 0.0f)) d.smoothed_delay = target;
    d.smoothed_delay += (target - d.smoothed_delay) * DELAY_SMOOTHING;
    return d.smoothed_delay;
}

// Both taps, damped. The rings are as long and pushed together: one split of the delay serves both.
[[gnu::always_inline]] inline StereoSample damped_taps(LongDelay& d, float delay) noexcept {
    const RingRead at = ring_read_of(d.ring_l, delay);
    return {one_pole_process(d.damp_l, delay_read(d.ring_l, at)),
            one_pole_process(d.damp_r, delay_read(d.ring_r, at))};
}

// The taps less their lows, scaled to the feedback.
[[gnu::always_inline]] inline StereoSample feedback_of(LongDelay& d, StereoSample taps,
                                                       float feedback) noexcept {
    return {(taps.left - one_pole_process(d.hp_l, taps.left)) * feedback,
            (taps.right - one_pole_process(d.hp_r, taps.right)) * feedback};
}

// What each ring takes in: the input with the feedback, crossed over for ping-pong.
[[gnu::always_inline]] inline StereoSample ring_inputs(float x, StereoSample fb, bool pingpong) noexcept {
    if (pingpong) return {x + fb.right, fb.left};
    return {x + fb.left, x + fb.right};
}

[[gnu::always_inline]] inline void push(LongDelay& d, float x, StereoSample fb, bool pingpong) noexcept {
    const StereoSample in = ring_inputs(x, fb, pingpong);
    delay_ring_push(d.ring_l, in.left);
    delay_ring_push(d.ring_r, in.right);
}
}  // namespace long_delay_detail

// mod_filter_tick of a plain line (long_delay_is_plain), inline so that a stretch of them keeps the
// branches it skips out of its loop. [audio-thread]
[[gnu::always_inline]] inline StereoSample plain_line_tick(LongDelay& d, const PlainLineRun& run,
                                                           float x) noexcept {
    using namespace long_delay_detail;
    const StereoSample taps = damped_taps(d, glide(d, run.target));
    push(d, x, feedback_of(d, taps, run.feedback), run.pingpong);
    return taps;
}

// Where a plain line reads for every sample of a stretch with `run` while its glide stands still:
// a step of it would leave the delay where it is. Nothing while the delay still moves, or is yet to
// be set after a clear. [audio-thread]
[[gnu::always_inline]] inline std::optional<RingRead> plain_line_still_at(const LongDelay& d,
                                                                          const PlainLineRun& run) noexcept {
    const float delay = d.smoothed_delay;
    if (!(delay > 0.0f) || delay + (run.target - delay) * long_delay_detail::DELAY_SMOOTHING != delay)
        return std::nullopt;
    return ring_read_of(d.ring_l, delay);
}

// plain_line_tick for each of x (at most RUN_READS samples) while the delay stands still at `at`
// (plain_line_still_at) and at.whole > RUN_READS: the taps of all of them read side by side first,
// then left and right through their filters side by side in one register, the filters and write
// positions held there. Stops before the first sample whose taps are not finite, which it leaves
// undone; returns how many it took, their taps in `taps`. [audio-thread]
[[gnu::always_inline]] inline std::size_t plain_line_still_ticks(LongDelay& d, const PlainLineRun& run,
                                                                 RingRead at, std::span<const float> x,
                                                                 std::span<StereoSample> taps) noexcept {
    std::array<float, RUN_READS> read_l, read_r;
    delay_read_run(d.ring_l, at, read_l.data());
    delay_read_run(d.ring_r, at, read_r.data());
    // Lane 0 the left, lane 1 the right; each one_pole_process's a y + (1 - a) x.
    const Vec4 damp_a{d.damp_l.a, d.damp_r.a, 0.0f, 0.0f}, hp_a{d.hp_l.a, d.hp_r.a, 0.0f, 0.0f};
    const Vec4 damp_k = 1.0f - damp_a, hp_k = 1.0f - hp_a;
    Vec4 damp{d.damp_l.y, d.damp_r.y, 0.0f, 0.0f}, hp{d.hp_l.y, d.hp_r.y, 0.0f, 0.0f};
    float* const ring_l = d.ring_l.buffer.data();
    float* const ring_r = d.ring_r.buffer.data();
    std::uint64_t pos_l = d.ring_l.pos, pos_r = d.ring_r.pos;
    // Two loops, so that neither tests the crossing each sample.
    const auto each = [&](auto pingpong) {
        std::size_t j = 0;
        for (; j < x.size(); ++j) {
            const Vec4 t = damp_a * damp + damp_k * Vec4{read_l[j], read_r[j], 0.0f, 0.0f};
            // Finite: below the exponent of all ones, in both lanes.
            const Bits4 finite = (std::bit_cast<Bits4>(t) & 0x7fffffffu) < 0x7f800000u;
            if (!(finite[0] & finite[1])) break;
            damp = t;
            hp = hp_a * hp + hp_k * t;
            const Vec4 fb = (t - hp) * run.feedback;
            const StereoSample in = long_delay_detail::ring_inputs(x[j], {fb[0], fb[1]}, pingpong);
            pos_l = (pos_l + 1) & d.ring_l.mask;
            pos_r = (pos_r + 1) & d.ring_r.mask;
            ring_l[pos_l] = in.left;
            ring_r[pos_r] = in.right;
            taps[j] = {t[0], t[1]};
        }
        return j;
    };
    const std::size_t j = run.pingpong ? each(std::true_type{}) : each(std::false_type{});
    d.damp_l.y = damp[0];
    d.damp_r.y = damp[1];
    d.hp_l.y = hp[0];
    d.hp_r.y = hp[1];
    d.ring_l.pos = pos_l;
    d.ring_r.pos = pos_r;
    return j;
}

}  // namespace keld
