#pragma once
// The long stereo feedback delay shared by the delay section and the automatic throw: cubic reads,
// swept damping, optional saturation, a 250 Hz high-pass and a pitch shifter inside the loop.

#include <cstdint>

#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/pitch_shift.h"
#include "keld/dsp/stereo_sample.h"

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

[[gnu::always_inline]] inline void push(LongDelay& d, float x, StereoSample fb, bool pingpong) noexcept {
    if (pingpong) {
        delay_ring_push(d.ring_l, x + fb.right);
        delay_ring_push(d.ring_r, fb.left);
    } else {
        delay_ring_push(d.ring_l, x + fb.left);
        delay_ring_push(d.ring_r, x + fb.right);
    }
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

}  // namespace keld
