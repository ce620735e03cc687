// Modulation effects of the rack: flanger, ring mod, trance gate, tremolo, chorus, phaser.

#include <algorithm>
#include <cmath>

#include "keld/dsp/gain.h"
#include "keld/stages/rack/rack_divisions.h"
#include "keld/stages/rack/rack_fx.h"

namespace keld::rack_fx {

namespace {

// frac(x) into [0, 1) for either sign.
double wrap01(double x) noexcept {
    // floor rounds towards minus infinity, so -0.25 gives 0.75, where fmod would keep the sign and
    // give -0.25.
    return x - std::floor(x);
}

}  // namespace

// One stored LFO phase drives both channels. The delay swings between base and base + sweep
// seconds, with sweep at most 6 ms for k.b up to 1, and is then turned into samples by n.
StereoSample flanger(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& RATE = rack_knob("Flanger", "Rate");
    constexpr const RackKnob& STEREO = rack_knob("Flanger", "Stereo");
    constexpr const RackKnob& MANUAL = rack_knob("Flanger", "Manual");
    const float n = s.rate;
    const float phi = advance(s.mem.phase[0], rack_knob_value(RATE, k.a) / n);
    const float base = rack_knob_value(MANUAL, k.e);
    const float sweep = 0.006f * k.b;
    const float dl = (sweep * (0.5f * std::sin(TWO_PI * phi) + 0.5f) + base) * n;
    const float dr =
        (sweep * (0.5f * std::sin(TWO_PI * (phi + rack_knob_value(STEREO, k.d))) + 0.5f) + base) * n;
    // +-0.9, where the value text has always read +-95 %.
    const float fb = 0.9f * (2.0f * k.c - 1.0f);
    // The read comes before the push because the pushed sample contains the feedback taken from
    // that read. The result is the mean of delayed and dry signal, which is what cuts the comb
    // notches.
    const auto one = [fb](DelayRing& ring, float delay, float in) {
        const float t = delay_read_cubic(ring, delay);
        delay_ring_push(ring, fb * t + in);
        return (t + in) * 0.5f;
    };
    return {one(s.ring_l, dl, x.left), one(s.ring_r, dr, x.right)};
}

StereoSample ring_mod(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& FREQ = rack_knob("Ring Mod", "Freq");
    constexpr const RackKnob& LFO_RATE = rack_knob("Ring Mod", "LFO Rate");
    constexpr const RackKnob& STEREO = rack_knob("Ring Mod", "Stereo");
    const float n = s.rate;
    // The LFO has to advance first, since its value sets how far the carrier phase moves on this
    // sample. The two phases live in separate slots of s.mem.phase.
    const float lfo = advance(s.mem.phase[1], rack_knob_value(LFO_RATE, k.c) / n);
    // Depth counts in octaves: with k.b at 1 a 200 Hz carrier swings between 100 and 400 Hz.
    const float carrier = rack_knob_value(FREQ, k.a) * std::exp2(k.b * std::sin(TWO_PI * lfo));
    const float phi = advance(s.mem.phase[0], carrier / n);
    // The stereo offset is added to the returned phase and not stored, so it stays a fixed
    // distance and does not build up from sample to sample.
    return {x.left * shape_morph(phi, k.d), x.right * shape_morph(phi + rack_knob_value(STEREO, k.e), k.d)};
}

StereoSample trance_gate(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    constexpr const RackKnob& SMOOTH = rack_knob("Trance Gate", "Smooth");
    constexpr const RackKnob& STEREO = rack_knob("Trance Gate", "Stereo");
    constexpr const RackKnob& SWING = rack_knob("Trance Gate", "Swing");
    const double step = division_beats(k.a).beats;
    const float coef = time_constant_step(rack_knob_value(SMOOTH, k.d), s.rate);
    // q counts steps from the clock position, so the pattern follows the transport instead of a
    // free-running phase. The whole part picks the step, the fraction is the place within it.
    const auto gate = [&](double q, float& env) {
        auto phase = static_cast<float>(wrap01(q));
        // Compared with 0 and not with 1, because an odd negative step such as -3 leaves a
        // remainder of -1.
        if (static_cast<std::int64_t>(std::floor(q)) % 2 != 0) {
            // Swing moves the odd steps alone. A phase of 0.1 with a swing of 0.25 becomes -0.15
            // and, after the wrap below, 0.85, so the step opens later.
            phase = std::fmod(phase - rack_knob_value(SWING, k.f), 1.0f);
            if (phase < 0.0f) phase += 1.0f;
        }
        // The open part covers 10 % of the step at k.b = 0 and 90 % at 1. The closed level is 1 -
        // k.c, so k.c = 0 leaves the gate without effect.
        const float target = phase < 0.8f * k.b + 0.1f ? 1.0f : 1.0f - k.c;
        // Gliding towards the target instead of jumping to it rounds off the edges, which would
        // otherwise click.
        env += (target - env) * coef;
        return env;
    };
    const double q = t.position / step;
    const float left = gate(q, s.mem.env[0]);
    // At the centre of Stereo both channels share one envelope.
    const float right =
        std::fabs(k.e - 0.5f) < 0.005f ? left : gate(q + rack_knob_value(STEREO, k.e), s.mem.env[1]);
    return {x.left * left, x.right * right};
}

StereoSample tremolo(RackSlotState&, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    constexpr const RackKnob& OFFSET = rack_knob("Tremolo", "Offset");
    const double q = t.position / division_beats(k.a).beats;
    // q is wrapped while still a double: far into a song a float of q would have few bits left for
    // the fraction. The outer wrap brings the sum with the offset back into range.
    const auto p = static_cast<float>(wrap01(rack_knob_value(OFFSET, k.e) + wrap01(q)));
    // A shape value of -1 gives full gain and +1 gives 1 - k.b, so the effect lowers the level and
    // does not boost it.
    const float gl = 1.0f - (shape_morph(p, k.d) * 0.5f + 0.5f) * k.b;
    const float gr = 1.0f - (shape_morph(p + 0.5f * k.c, k.d) * 0.5f + 0.5f) * k.b;
    return {x.left * gl, x.right * gr};
}

StereoSample chorus(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& RATE = rack_knob("Chorus", "Rate");
    constexpr const RackKnob& VOICES = rack_knob("Chorus", "Voices");
    constexpr const RackKnob& DELAY = rack_knob("Chorus", "Delay");
    const float n = s.rate;
    const float phi = advance(s.mem.phase[0], rack_knob_value(RATE, k.a) / n);
    const auto voices = static_cast<long>(rack_knob_value(VOICES, k.d));
    const float base = rack_knob_value(DELAY, k.f);
    const float depth = 0.007f * k.b;
    // Nothing is fed back here, so the input can go in before the voices read the rings.
    delay_ring_push(s.ring_l, x.left);
    delay_ring_push(s.ring_r, x.right);
    float wl = 0.0f, wr = 0.0f;
    for (long v = 0; v < voices; ++v) {
        // The voices are spread evenly over the LFO cycle and 4 ms apart in delay. Four voices get
        // offsets 0, 0.25, 0.5 and 0.75 and extra delays of 0, 4, 8 and 12 ms.
        const float offset = static_cast<float>(v) / static_cast<float>(voices);
        const float kd = 0.004f * static_cast<float>(v) + base;
        wl +=
            delay_read_cubic(s.ring_l, (kd + (0.5f * std::sin(TWO_PI * (offset + phi)) + 0.5f) * depth) * n);
        wr += delay_read_cubic(
            s.ring_r, (kd + (0.5f * std::sin(TWO_PI * (offset + phi + 0.25f * k.c)) + 0.5f) * depth) * n);
    }
    // Dividing by the voice count keeps the wet level from growing as voices are added; it needs
    // at least one voice.
    const float g = 0.9f / static_cast<float>(voices);
    return {g * wl + 0.7f * x.left, g * wr + 0.7f * x.right};
}

StereoSample phaser(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& RATE = rack_knob("Phaser", "Rate");
    constexpr const RackKnob& FEEDBACK = rack_knob("Phaser", "Feedback");
    constexpr const RackKnob& STAGES = rack_knob("Phaser", "Stages");
    constexpr const RackKnob& STEREO = rack_knob("Phaser", "Stereo");
    constexpr const RackKnob& CENTRE = rack_knob("Phaser", "Center");
    const float n = s.rate;
    const float phi = advance(s.mem.phase[0], rack_knob_value(RATE, k.a) / n);
    // This count indexes s.mem.allpass[ch], so it must not exceed the length of that array.
    const auto sections = static_cast<std::size_t>(rack_knob_value(STAGES, k.d));
    const float centre = rack_knob_value(CENTRE, k.f);
    const float fb = rack_knob_value(FEEDBACK, k.c);
    const auto one = [&](std::size_t ch, float lfo, float in) {
        // The sweep goes upwards from centre by up to 4 octaves at k.b = 1. The cap at 0.45 n
        // keeps the tangent below away from its pole at n / 2, where coef would break down.
        const float fc = std::min(centre * std::exp2((0.5f * lfo + 0.5f) * 4.0f * k.b), 0.45f * n);
        const float w = std::tan(std::numbers::pi_v<float> * fc / n);
        const float coef = (w - 1.0f) / (w + 1.0f);
        float y = in + fb * s.mem.fb[ch];
        // Each section is a first-order all-pass with one state: it turns the phase and leaves the
        // level alone. The notches appear once the result is mixed with the dry input in the
        // return.
        for (std::size_t i = 0; i < sections; ++i) {
            float& state = s.mem.allpass[ch][i];
            const float out = coef * y + state;
            state = y - coef * out;
            y = out;
        }
        // Bounds what the next sample feeds back; the y used for the output is not clamped.
        s.mem.fb[ch] = std::clamp(y, -4.0f, 4.0f);
        return (y + in) * 0.5f;
    };
    return {one(0, std::sin(TWO_PI * phi), x.left),
            one(1, std::sin(TWO_PI * (phi + rack_knob_value(STEREO, k.e))), x.right)};
}

}  // namespace keld::rack_fx
