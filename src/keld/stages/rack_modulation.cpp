// Modulation effects of the rack: flanger, ring mod, trance gate, tremolo, chorus, phaser.

#include <algorithm>
#include <cmath>

#include "keld/engine/gain.h"
#include "keld/stages/rack_divisions.h"
#include "keld/stages/rack_fx.h"

namespace keld::rack_fx {

namespace {

// frac(x) into [0, 1) for either sign.
double wrap01(double x) noexcept {
    // For -1.25 floor gives -2 and the result is 0.75, so positions before zero still run upwards
    // through the cycle.
    return x - std::floor(x);
}

}  // namespace

StereoSample flanger(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    // The exponential curve takes the LFO from 0.05 Hz at k.a = 0 over 0.5 Hz at the middle to 5
    // Hz at 1.
    const float phi = advance(s.mem.phase[0], 0.05f * std::pow(100.0f, k.a) / n);
    // The shortest delay doubles with each quarter of the knob, from 0.2 ms to 3.2 ms.
    const float base = 0.0002f * std::exp2(4.0f * k.e);
    const float sweep = 0.006f * k.b;
    const float dl = (sweep * (0.5f * std::sin(TWO_PI * phi) + 0.5f) + base) * n;
    const float dr = (sweep * (0.5f * std::sin(TWO_PI * (phi + 0.5f * k.d)) + 0.5f) + base) * n;
    // The middle of k.c means no feedback; the ends give -0.9 and +0.9, so the loop gain stays
    // under 1.
    const float fb = 0.9f * (2.0f * k.c - 1.0f);
    const auto one = [fb](DelayRing& ring, float delay, float in) {
        // t must be read before the push, as it is part of what goes into the ring.
        const float t = delay_read_cubic(ring, delay);
        delay_ring_push(ring, fb * t + in);
        return (t + in) * 0.5f;
    };
    return {one(s.ring_l, dl, x.left), one(s.ring_r, dr, x.right)};
}

StereoSample ring_mod(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float lfo = advance(s.mem.phase[1], (4.9f * k.c + 0.1f) / n);
    // The carrier runs from 20 Hz to 2 kHz, 200 Hz at the middle. The LFO then bends it by up to
    // k.b octaves, so its phase has to be advanced before the carrier's.
    const float carrier = 20.0f * std::pow(100.0f, k.a) * std::exp2(k.b * std::sin(TWO_PI * lfo));
    const float phi = advance(s.mem.phase[0], carrier / n);
    return {x.left * shape_morph(phi, k.d), x.right * shape_morph(phi + 0.25f * bipolar(k.e), k.d)};
}

StereoSample trance_gate(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    const double step = division_beats(k.a).beats;
    // The smoothing time runs from 0.2 ms at k.d = 0 to 20 ms at 1.
    const float coef = time_constant_step(0.0002f * std::pow(100.0f, k.d), s.rate);
    const auto gate = [&](double q, float& env) {
        auto phase = static_cast<float>(wrap01(q));
        // An odd step before zero leaves -1 and not 1, hence the test against 0.
        if (static_cast<std::int64_t>(std::floor(q)) % 2 != 0) {
            // The shift applies to odd steps, which delays or advances every second gate. fmod can
            // return a negative phase, so 1 is added back after it.
            phase = std::fmod(phase - 0.25f * bipolar(k.f), 1.0f);
            if (phase < 0.0f) phase += 1.0f;
        }
        // At k.b = 0.5 the gate is open for the first half of the step. With k.c = 1 it closes to
        // silence.
        const float target = phase < 0.8f * k.b + 0.1f ? 1.0f : 1.0f - k.c;
        env += (target - env) * coef;
        return env;
    };
    const double q = t.position / step;
    // The left gate runs first because the right channel may reuse its result. Calling gate twice
    // on env[0] would smooth it twice per sample.
    const float left = gate(q, s.mem.env[0]);
    // At the centre of Stereo both channels share one envelope.
    const float right = std::fabs(k.e - 0.5f) < 0.005f ? left : gate(q + 0.25 * bipolar(k.e), s.mem.env[1]);
    return {x.left * left, x.right * right};
}

StereoSample tremolo(RackSlotState&, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    const double q = t.position / division_beats(k.a).beats;
    // The inner wrap happens in double, before the narrowing to float, so the fraction stays
    // accurate at large positions.
    const auto p = static_cast<float>(wrap01(0.5 * bipolar(k.e) + wrap01(q)));
    const float gl = 1.0f - (shape_morph(p, k.d) * 0.5f + 0.5f) * k.b;
    // The right channel runs up to half a cycle ahead, which at k.c = 1 makes the two sides
    // alternate.
    const float gr = 1.0f - (shape_morph(p + 0.5f * k.c, k.d) * 0.5f + 0.5f) * k.b;
    return {x.left * gl, x.right * gr};
}

StereoSample chorus(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float phi = advance(s.mem.phase[0], 0.1f * std::pow(50.0f, k.a) / n);
    // k.d gives 1 to 5 voices, rounded to the nearest: 0.5 gives 3. The count cannot reach 0 for
    // k.d in 0 .. 1, which the divisions by voices rely on.
    const long voices = std::lround(4.0f * k.d + 1.0f);
    // The base delay runs from 1.75 ms to 28 ms, doubling with each quarter of the knob.
    const float base = 0.00175f * std::exp2(4.0f * k.f);
    const float depth = 0.007f * k.b;
    delay_ring_push(s.ring_l, x.left);
    delay_ring_push(s.ring_r, x.right);
    float wl = 0.0f, wr = 0.0f;
    for (long v = 0; v < voices; ++v) {
        // Evenly spaced LFO offsets keep the voices from moving together: three voices sit at 0,
        // 1/3 and 2/3 of the cycle.
        const float offset = static_cast<float>(v) / static_cast<float>(voices);
        const float kd = 0.004f * static_cast<float>(v) + base;
        wl +=
            delay_read_cubic(s.ring_l, (kd + (0.5f * std::sin(TWO_PI * (offset + phi)) + 0.5f) * depth) * n);
        wr += delay_read_cubic(
            s.ring_r, (kd + (0.5f * std::sin(TWO_PI * (offset + phi + 0.25f * k.c)) + 0.5f) * depth) * n);
    }
    // The wet sum is averaged and scaled to 0.9, so adding voices thickens the sound without
    // raising its peak bound.
    const float g = 0.9f / static_cast<float>(voices);
    return {g * wl + 0.7f * x.left, g * wr + 0.7f * x.right};
}

StereoSample phaser(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float phi = advance(s.mem.phase[0], 0.05f * std::pow(100.0f, k.a) / n);
    const long r = std::lround(4.0f * k.d);
    // The steps of r give 2, 4, 6, 8 and 12 sections; the last one adds four. s.mem.allpass[ch]
    // must hold at least 12 states.
    const std::size_t sections =
        2 + (r >= 1 ? 2 : 0) + (r >= 2 ? 2 : 0) + (r >= 3 ? 2 : 0) + (r >= 4 ? 4 : 0);
    // The lowest corner runs from 75 Hz to 1200 Hz, and the LFO moves upwards from there.
    const float centre = 75.0f * std::exp2(4.0f * k.f);
    const float fb = 0.85f * (2.0f * k.c - 1.0f);
    const auto one = [&](std::size_t ch, float lfo, float in) {
        // Without the cap, a high centre and a wide sweep could reach n / 2, where the tangent has
        // its pole. At 0.45 n it is about 6.3 and coef about 0.73.
        const float fc = std::min(centre * std::exp2((0.5f * lfo + 0.5f) * 4.0f * k.b), 0.45f * n);
        const float w = std::tan(std::numbers::pi_v<float> * fc / n);
        const float coef = (w - 1.0f) / (w + 1.0f);
        float y = in + fb * s.mem.fb[ch];
        for (std::size_t i = 0; i < sections; ++i) {
            float& state = s.mem.allpass[ch][i];
            // out needs the old state, and the new state needs out, so these lines cannot be
            // swapped.
            const float out = coef * y + state;
            state = y - coef * out;
            y = out;
        }
        // The chain's last output is kept for the next sample's feedback, limited to 4 in either
        // direction.
        s.mem.fb[ch] = std::clamp(y, -4.0f, 4.0f);
        return (y + in) * 0.5f;
    };
    return {one(0, std::sin(TWO_PI * phi), x.left), one(1, std::sin(TWO_PI * (phi + 0.24f * k.e)), x.right)};
}

}  // namespace keld::rack_fx
