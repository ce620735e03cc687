/*
 * Runs a stereo delay line one sample at a time, with optional damping sweep, drive and
 * pitch-shifted feedback. The buffers are sized once from the sample rate; block settings then fix
 * the damping and pitch that the ticks use. Each tick reads the taps, shapes them, derives the
 * feedback and writes it back with the input, so filter, sweep and delay state carry from one call
 * to the next. The floors that switch off the extras in a tick also decide whether a line counts
 * as plain.
 */
#include "keld/dsp/long_delay.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

// Longer than the 4 s limit in delay_target: at 48 kHz about 196800 samples against a longest
// target of 192000.
constexpr float LONGEST_S = 4.1f;
constexpr float SHIFT_WINDOW_S = 0.045f;
constexpr float SHIFT_BUFFER_S = 2.0f * SHIFT_WINDOW_S;
constexpr float FEEDBACK_HP_HZ = 250.0f;
constexpr unsigned SWEEP_EVERY = 32;  // samples between damping updates of the sweep
constexpr float SWEEP_OCTAVES = 3.5f;
constexpr float SWEEP_FLOOR = 0.001f;  // depth
constexpr float DRIVE_FLOOR = 0.001f;
constexpr float PITCH_FLOOR = 0.05f;  // semitones

float delay_target(float time_s, float rate) noexcept {
    return std::clamp(time_s * rate, 2.0f, 4.0f * rate);
}

}  // namespace

LongDelay long_delay_new(float rate) {
    const auto ring = saturating_cast<std::size_t>(LONGEST_S * rate);
    const auto shift_len = saturating_cast<std::size_t>(std::floor(SHIFT_BUFFER_S * rate)) + 8;
    LongDelay d{
        .ring_l = delay_ring_new(ring),
        .ring_r = delay_ring_new(ring),
        .shift_l = pitch_shift_line_new(shift_len, SHIFT_WINDOW_S * rate),
        .shift_r = pitch_shift_line_new(shift_len, SHIFT_WINDOW_S * rate),
        .rate = rate,
    };
    // The 0.49 x rate limit only takes over at rates below about 510 Hz.
    const float hp = std::exp(-TWO_PI_F * std::min(0.49f * rate, FEEDBACK_HP_HZ) / rate);
    d.hp_l.a = hp;
    d.hp_r.a = hp;
    return d;
}

// Signal and sweep state go, but the filter coefficients, base damping and pitch stay, so the
// block settings survive a clear.
void long_delay_clear(LongDelay& d) noexcept {
    delay_ring_clear(d.ring_l);
    delay_ring_clear(d.ring_r);
    pitch_shift_line_clear(d.shift_l);
    pitch_shift_line_clear(d.shift_r);
    d.damp_l.y = d.damp_r.y = 0.0f;
    d.hp_l.y = d.hp_r.y = 0.0f;
    d.sweep_counter = 0;
    d.smoothed_delay = 0.0f;
    d.sweep_phase = 0.0f;
}

// This also replaces a swept damping coefficient; the sweep writes its own again when its counter
// next reaches a multiple of SWEEP_EVERY.
void long_delay_set_block(LongDelay& d, float base_damping_hz, float pitch_semitones) noexcept {
    d.base_damping_hz = base_damping_hz;
    d.damp_l.a = d.damp_r.a = one_pole_coeff(d.rate, base_damping_hz, 1.0f);
    d.pitch_semitones = pitch_semitones;
}

StereoSample mod_filter_tick(LongDelay& d, const LongDelayInput& in) noexcept {
    using namespace long_delay_detail;
    const float rate = d.rate;
    if (in.sweep_depth > SWEEP_FLOOR) {
        d.sweep_phase += in.sweep_rate / rate;
        // Keeps the phase, counted in cycles, within one turn so it does not lose precision as it
        // grows.
        d.sweep_phase -= std::floor(d.sweep_phase);
        if (++d.sweep_counter % SWEEP_EVERY == 0) {
            // With a 2000 Hz base and depth 1, the peaks would reach about 22600 Hz and 177 Hz,
            // which the clamp brings to 18000 and 200.
            float f = d.base_damping_hz *
                      std::exp2(std::sin(TWO_PI_F * d.sweep_phase) * in.sweep_depth * SWEEP_OCTAVES);
            f = std::clamp(f, 200.0f, 18000.0f);
            d.damp_l.a = d.damp_r.a = one_pole_coeff(rate, f, 1.0f);
        }
    }

    StereoSample taps = damped_taps(d, glide(d, delay_target(in.time_s, rate)));
    if (in.drive > DRIVE_FLOOR) {
        // Normalised so that small signals keep unit gain: tanh(0.1 k) * norm = 0.1.
        const float k = 20.0f * in.drive + 1.0f;
        // This also caps the output: at drive 1, k is 21 and norm about 0.103, so no tap leaves
        // beyond that level.
        const float norm = 0.1f / std::tanh(0.1f * k);
        taps.left = std::tanh(k * taps.left) * norm;
        taps.right = std::tanh(k * taps.right) * norm;
    }

    StereoSample fb = feedback_of(d, taps, in.feedback);
    if (std::fabs(d.pitch_semitones) > PITCH_FLOOR) {
        // Twelve semitones give a ratio of 2. Only the feedback is shifted, so the returned taps
        // lack this pass's shift.
        const float ratio = std::exp2(d.pitch_semitones / 12.0f);
        fb.left = pitch_shift_tick(d.shift_l, fb.left, ratio);
        fb.right = pitch_shift_tick(d.shift_r, fb.right, ratio);
    }
    push(d, in.x, fb, in.pingpong);
    return taps;
}

// Negated comparisons make a NaN setting count as plain, just as it fails the tests in
// mod_filter_tick.
bool long_delay_is_plain(const LongDelayInput& in, float pitch_semitones) noexcept {
    return !(in.sweep_depth > SWEEP_FLOOR) && !(in.drive > DRIVE_FLOOR) &&
           !(std::fabs(pitch_semitones) > PITCH_FLOOR);
}

// Uses the same clamped target as the tick, so both forms aim for the same delay.
PlainLineRun plain_line_run(const LongDelay& d, const LongDelayInput& in) noexcept {
    return {.target = delay_target(in.time_s, d.rate), .feedback = in.feedback, .pingpong = in.pingpong};
}

}  // namespace keld
