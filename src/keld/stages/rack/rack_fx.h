#pragma once
// The catalogue's effect steps, grouped by family: each takes the slot's state, its clamped knobs,
// the clock and the input pair and returns the wet pair. The rack frame picks the step by kind.
// A knob's value comes from its catalogue row (rack_knob, rack_knob_value) wherever the effect
// takes that value as the row gives it.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/stages/rack/rack.h"
#include "keld/stages/rack/rack_catalogue.h"
#include "keld/stages/rack/rack_designs.h"

namespace keld::rack_fx {

inline constexpr float PI = std::numbers::pi_v<float>;
inline constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

struct Knobs {
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;  // each in [0, 1]
    float dly_ms = 0;
};

struct Clock {
    double position = 0.0;  // beats
    float spb = 0.5f;       // seconds per beat, tempo clamped to [30, 300]
    float sidechain = 0.0f;
};

// Phase accumulator step keeping only the fraction.
inline float advance(float& phase, float step) noexcept {
    phase += step;
    phase -= std::floor(phase);
    return phase;
}

inline float db_gain(float db) noexcept {
    return std::exp(db * 0.115129255f);
}

// Sine at shape 0.5, triangle at 0, near-square at 1.
inline float shape_morph(float p, float k) noexcept {
    const float w = std::sin(TWO_PI * p);
    if (k >= 0.5f) return w + (k - 0.5f) * (std::tanh(6.0f * w) - w) * 2.0f;
    return w + (0.5f - k) * (std::asin(w) * 0.63661975f - w) * 2.0f;
}

// Redesigns the effect's one-pole pair when its knob moved by more than 0.001.
inline void design_lp(RackMemory& m, float rate, float knob, float hz) noexcept {
    if (std::fabs(knob - m.lp_knob) <= 0.001f) return;
    m.lp[0].a = m.lp[1].a = one_pole_coef(rate, hz);
    m.lp_knob = knob;
}

// A voice's wave is lopsided (sharp peaks one way), so whatever bends it, by level (saturation, a
// bias, a level-dependent delay, a gain that follows the envelope), multiplies it or glides its
// pitch to a stop leaves DC and sub-audio drift that would eat the headroom of everything after
// it. Such an effect's wet pair leaves through two 10 Hz one-pole high-passes (each the sample
// minus its low-pass: -28 dB at 2 Hz, -0.2 dB at 80 Hz), designed on the first sample.
inline constexpr float DC_BLOCK_HZ = 10.0f;
inline StereoSample block_dc(RackSlotState& s, StereoSample y) noexcept {
    RackMemory& m = s.mem;
    if (m.dc[0].a == 0.0f)
        m.dc[0].a = m.dc[1].a = m.dc[2].a = m.dc[3].a = one_pole_coeff(s.rate, DC_BLOCK_HZ);
    for (std::size_t stage = 0; stage < 2; ++stage) {
        y.left -= one_pole_process(m.dc[2 * stage], y.left);
        y.right -= one_pole_process(m.dc[2 * stage + 1], y.right);
    }
    return y;
}

// Pitch shifter windows: 45 ms left, 52 ms right, scaled by 2^Window up to twice.
inline constexpr std::array<double, 2> SHIFT_WINDOW_MS{45.0, 52.0};
inline constexpr double SHIFT_WINDOW_MAX = 2.0;

// Uniform [0, 1) from the slot's 32-bit xorshift (13, 17, 5).
inline float uniform(std::uint32_t& state) noexcept {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

// Modulation: flanger, ring mod, trance gate, tremolo, chorus, phaser.
StereoSample flanger(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample ring_mod(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample trance_gate(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept;
StereoSample tremolo(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept;
StereoSample chorus(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample phaser(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;

// Short delays: comb filter, Haas, dual delay, phase distortion.
StereoSample comb_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample haas(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample dual_delay(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept;
StereoSample phase_distortion(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;

// Level and shape: bitcrush, transient shaper, shaper, stereo, gain, sidechain.
StereoSample bitcrush(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample transient_shaper(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample shaper(const Knobs& k, StereoSample x) noexcept;
StereoSample stereo(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample gain(const Knobs& k, StereoSample x) noexcept;
StereoSample sidechain(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept;

// Filters: ladder, state-variable filter, auto-wah, formant filter.
StereoSample ladder_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample svf_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample auto_wah(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample formant_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;

// Time and pitch: freq shifter, reverser, tape stop, resonator, pitch shifter, stutter.
StereoSample freq_shifter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample reverser(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept;
StereoSample tape_stop(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample resonator(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample pitch_shifter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample stutter(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept;

// Character: OTT multiband, compressor, rotary speaker, vocoder, granular, vinyl and tape age.
StereoSample ott_multiband(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample compressor(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample rotary_speaker(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample vocoder(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample granular(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;
StereoSample vinyl(RackSlotState& s, const Knobs& k, StereoSample x) noexcept;

}  // namespace keld::rack_fx
