#include "keld/dsp/long_delay.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr float LONGEST_S = 4.1f;
constexpr float SHIFT_WINDOW_S = 0.045f;
constexpr float SHIFT_BUFFER_S = 2.0f * SHIFT_WINDOW_S;
constexpr float FEEDBACK_HP_HZ = 250.0f;
constexpr float DELAY_SMOOTHING = 0.0005f;  // per sample
constexpr unsigned SWEEP_EVERY = 32;        // samples between damping updates of the sweep
constexpr float SWEEP_OCTAVES = 3.5f;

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
    const float hp = std::exp(-TWO_PI_F * std::min(0.49f * rate, FEEDBACK_HP_HZ) / rate);
    d.hp_l.a = hp;
    d.hp_r.a = hp;
    return d;
}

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

void long_delay_set_block(LongDelay& d, float base_damping_hz, float pitch_semitones) noexcept {
    d.base_damping_hz = base_damping_hz;
    d.damp_l.a = d.damp_r.a = one_pole_coeff(d.rate, base_damping_hz, 1.0f);
    d.pitch_semitones = pitch_semitones;
}

StereoSample mod_filter_tick(LongDelay& d, const LongDelayInput& in) noexcept {
    const float rate = d.rate;
    if (in.sweep_depth > 0.001f) {
        d.sweep_phase += in.sweep_rate / rate;
        d.sweep_phase -= std::floor(d.sweep_phase);
        if (++d.sweep_counter % SWEEP_EVERY == 0) {
            float f = d.base_damping_hz *
                      std::exp2(std::sin(TWO_PI_F * d.sweep_phase) * in.sweep_depth * SWEEP_OCTAVES);
            f = std::clamp(f, 200.0f, 18000.0f);
            d.damp_l.a = d.damp_r.a = one_pole_coeff(rate, f, 1.0f);
        }
    }

    const float target = std::clamp(in.time_s * rate, 2.0f, 4.0f * rate);
    if (!(d.smoothed_delay > 0.0f)) d.smoothed_delay = target;
    d.smoothed_delay += (target - d.smoothed_delay) * DELAY_SMOOTHING;

    float l = one_pole_process(d.damp_l, delay_read_cubic(d.ring_l, d.smoothed_delay));
    float r = one_pole_process(d.damp_r, delay_read_cubic(d.ring_r, d.smoothed_delay));
    if (in.drive > 0.001f) {
        // Normalised so that small signals keep unit gain: tanh(0.1 k) * norm = 0.1.
        const float k = 20.0f * in.drive + 1.0f;
        const float norm = 0.1f / std::tanh(0.1f * k);
        l = std::tanh(k * l) * norm;
        r = std::tanh(k * r) * norm;
    }

    float fl = (l - one_pole_process(d.hp_l, l)) * in.feedback;
    float fr = (r - one_pole_process(d.hp_r, r)) * in.feedback;
    if (std::fabs(d.pitch_semitones) > 0.05f) {
        const float ratio = std::exp2(d.pitch_semitones / 12.0f);
        fl = pitch_shift_tick(d.shift_l, fl, ratio);
        fr = pitch_shift_tick(d.shift_r, fr, ratio);
    }

    if (in.pingpong) {
        delay_ring_push(d.ring_l, in.x + fr);
        delay_ring_push(d.ring_r, fl);
    } else {
        delay_ring_push(d.ring_l, in.x + fl);
        delay_ring_push(d.ring_r, in.x + fr);
    }
    return {l, r};
}

}  // namespace keld
