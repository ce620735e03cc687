// Level, shape and image effects of the rack: bitcrush, transient shaper, shaper, stereo, gain,
// sidechain.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/dsp/gain.h"
#include "keld/stages/rack/rack_fx.h"
#include "keld/stages/rack/rack_tables.h"

namespace keld::rack_fx {

namespace {

constexpr float SQRT2 = std::numbers::sqrt2_v<float>;
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

// Equal-power pan of the pair by knob b, 0 dB at the centre.
StereoSample pan(float b, float l, float r, float g) noexcept {
    // Each channel is only scaled, never mixed into the other. At b = 0 the left gets 1.414 (+3
    // dB) and the right is silent.
    const float psi = b * HALF_PI;
    return {std::cos(psi) * l * g * SQRT2, std::sin(psi) * r * g * SQRT2};
}

}  // namespace

StereoSample bitcrush(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& BITS = rack_knob("Bitcrush", "Bits");
    constexpr const RackKnob& DOWNSAMPLE = rack_knob("Bitcrush", "Downsample");
    constexpr const RackKnob& DRIVE = rack_knob("Bitcrush", "Drive");
    RackMemory& m = s.mem;
    const auto hold = static_cast<std::uint64_t>(rack_knob_value(DOWNSAMPLE, k.b));
    // With a hold of 4 the count runs 1, 2, 3, then back to 0 as a new pair is taken, so every
    // fourth input is kept and repeated in between.
    if (++m.count >= hold) {
        m.count -= hold;
        const float levels = std::exp2(rack_knob_value(BITS, k.a));
        const float drive_db = rack_knob_value(DRIVE, k.d);
        const float g = drive_db == 0.0f ? 1.0f : db_gain(drive_db);
        const auto crush = [&](float v) {
            // Dividing by g undoes the drive, which leaves its clipping and a finer step. With
            // levels = 4 and g = 2, 0.3 becomes 0.6, rounds to 0.5 and leaves as 0.25.
            return std::round(std::clamp(v * g, -1.0f, 1.0f) * levels) / levels / g;
        };
        m.held = {crush(x.left), crush(x.right)};
    }
    // The low-pass runs on every sample, not just on a fresh hold, so it rounds off the steps
    // between held values. Its corner goes from 1 to 18 kHz.
    design_lp(m, s.rate, k.c, 1000.0f * std::pow(18.0f, k.c));
    return {one_pole_process(m.lp[0], m.held[0]), one_pole_process(m.lp[1], m.held[1])};
}

StereoSample transient_shaper(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float speed = 2.0f * k.c + 0.5f;
    // Speed 0.5 to 2.5 sets the fast follower to 2 down to 0.4 ms and the slow one to 100 down to
    // 20 ms.
    const float fast_c = time_constant_coeff_samples(n * 0.001f / speed);
    const float slow_c = time_constant_coeff_samples(n * 0.05f / speed);
    const float m = (std::fabs(x.left) + std::fabs(x.right)) * 0.5f;
    float& fast = s.mem.env[0];
    float& slow = s.mem.env[1];
    fast = m + (fast - m) * fast_c;
    slow = m + (slow - m) * slow_c;
    // Positive while the level rises ahead of its average, negative while it falls. Dividing by
    // slow makes it independent of loudness, and the floor avoids a division by zero in silence.
    const float t = std::clamp((fast - slow) / std::max(slow, 0.0001f), -1.0f, 4.0f);
    // One of the two max terms is always 0, so knob a acts on attacks and knob b on decays. With
    // knob_bipolar(k.a) at 1, t = 2 gives 12 dB and t = 4 is cut from 24 to 18.
    const float db =
        std::clamp((std::max(t, 0.0f) * knob_bipolar(k.a) + std::max(-t, 0.0f) * knob_bipolar(k.b)) * 6.0f,
                   -18.0f, 18.0f);
    const float g = db_gain(db);
    return {x.left * g, x.right * g};
}

StereoSample shaper(const Knobs& k, StereoSample x) noexcept {
    const float drive = 12.0f * k.a + 1.0f;
    const float off = 0.6f * (k.c - 0.5f);
    const float norm = 1.0f / std::sqrt(drive);
    const auto one = [&](float v) {
        const float u = drive * v + off;
        // Knob b fades from tanh, which flattens, to a sine, which peaks at u = 1 and folds back
        // to 0 at u = 2.
        return (k.b * std::sin(u * HALF_PI) + (1.0f - k.b) * (std::tanh(u) - std::tanh(off))) * norm;
    };
    return {one(x.left), one(x.right)};
}

StereoSample stereo(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& MONO_BASS = rack_knob("Stereo", "Mono Bass");
    const float n = s.rate;
    RackMemory& m = s.mem;
    const float mid = (x.left + x.right) * 0.5f;
    // There is no factor of a half here, so knob a = 0.5 keeps the width, 0 gives mono and 1
    // doubles the side.
    float side = (x.left - x.right) * k.a;
    // Off up to its split, where the value text reads "Off".
    if (k.c > MONO_BASS.text.splits[0]) {
        const float fc = rack_knob_value(MONO_BASS, k.c);
        // Mono Bass keeps its own coefficient in lp[0], redesigned past 0.5 Hz.
        if (std::fabs(fc - m.design_hz) > 0.5f) {
            m.lp[0].a = std::exp(-TWO_PI * std::clamp(fc, 1.0f, 0.49f * n) / n);
            m.design_hz = fc;
        }
        // Taking the lows out of the side alone leaves them equal in both channels; mid is
        // untouched.
        side -= one_pole_process(m.lp[0], side);
    }
    if (std::fabs(k.d - 0.5f) > 0.005f) {
        // Side Tone's corner is fixed: a fresh pair (coefficient 0) is designed once.
        if (m.lp[1].a == 0.0f) m.lp[1].a = std::exp(-TWO_PI * std::min(2000.0f, 0.49f * n) / n);
        const float lp = one_pole_process(m.lp[1], side);
        // side - lp is what lies above the corner, so the knob changes just the side's highs.
        side += knob_bipolar(k.d) * (side - lp) * 1.8f;
    }
    float l = mid + side, r = mid - side;
    const float se = knob_bipolar(k.e);
    if (std::fabs(se) > 0.005f) {
        // Both rings are fed whichever channel is delayed, so a change of sign finds recent
        // history in the other one.
        delay_ring_push(s.ring_l, l);
        delay_ring_push(s.ring_r, r);
        // Up to 10 ms: at 48 kHz, |se| = 0.5 reads 240 samples back. A positive se delays the
        // right channel, a negative one the left.
        const float d = std::fabs(se) * 0.01f * n;
        if (se > 0.0f) {
            r = delay_read_cubic(s.ring_r, d);
        } else {
            l = delay_read_cubic(s.ring_l, d);
        }
    }
    const float theta = knob_bipolar(k.f) * std::numbers::pi_v<float> / 4.0f;
    if (std::fabs(theta) > 0.001f) {
        const float c = std::cos(theta), sn = std::sin(theta);
        // Rotates the image by up to 45 degrees. Both results must come from the old pair, hence
        // nr and nl; at +45 degrees a mono signal leaves the left channel empty.
        const float nr = c * r + sn * l;
        const float nl = c * l - sn * r;
        l = nl;
        r = nr;
    }
    return pan(k.b, l, r, 1.0f);
}

StereoSample gain(const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& GAIN = rack_knob("Gain", "Gain");
    constexpr const RackKnob& POLARITY = rack_knob("Gain", "Polarity");
    constexpr const RackKnob& CHANNELS = rack_knob("Gain", "Mono / Swap");
    float g = db_gain(rack_knob_value(GAIN, k.a));
    if (rack_knob_choice(POLARITY, k.c) == 1) g = -g;
    float l = x.left, r = x.right;
    // 0 sums to mono, 2 swaps, and any other choice passes the pair through. This comes before the
    // pan, which then acts on the new channels.
    const std::size_t channels = rack_knob_choice(CHANNELS, k.f);
    if (channels == 0) {
        l = r = (x.left + x.right) * 0.5f;
    } else if (channels == 2) {
        std::swap(l, r);
    }
    return pan(k.b, l, r, g);
}

StereoSample sidechain(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    constexpr const RackKnob& AMOUNT = rack_knob("Sidechain", "Amount");
    constexpr const RackKnob& RELEASE = rack_knob("Sidechain", "Release");
    constexpr const RackKnob& SOURCE = rack_knob("Sidechain", "Source");
    constexpr const RackKnob& ATTACK = rack_knob("Sidechain", "Attack");
    constexpr const RackKnob& PUMP = rack_knob("Sidechain", "Pump Note");
    const float n = s.rate;
    RackMemory& m = s.mem;
    const float depth = rack_knob_value(AMOUNT, k.a);
    const float rel = rack_knob_value(RELEASE, k.b);
    float db;
    if (rack_knob_choice(SOURCE, k.c) == 0) {
        // A NaN or infinity would stay in the recursive envelope for good, so it counts as
        // silence.
        const float e = std::isfinite(t.sidechain) ? std::fabs(t.sidechain) : 0.0f;
        float& env = m.env[0];
        const float tau = e > env ? rack_knob_value(ATTACK, k.d) : rel;
        env += (e - env) * time_constant_step(tau, n);
        // Maps -40 dB to 0 and -10 dB to 1, so -25 dB gives half the depth. The 1e-6 floor keeps
        // the logarithm finite.
        const float level =
            std::clamp((20.0f * std::log10(std::max(env, 1e-6f)) + 40.0f) / 30.0f, 0.0f, 1.0f);
        db = -depth * level;
    } else {
        const double note = PUMP_NOTE[rack_knob_index(PUMP, k.e, PUMP_NOTE.size())].beats;
        double tau = std::fmod(t.position, note);
        // fmod keeps the sign of the position, so before beat 0 it needs a shift: -0.25 with a
        // note of 1 becomes 0.75.
        if (tau < 0.0) tau += note;
        // Full depth at the start of each note, fading from there. With spb = 0.5, one beat in and
        // a release of 0.5 s, about 37 % of the depth in dB is left.
        db = -depth * std::exp(-t.spb * static_cast<float>(tau) / std::max(rel, 0.02f));
    }
    // The gain glides over 1.5 ms, because the pump jumps back to full depth at each note and a
    // bare step would click.
    m.gain += (db_gain(db) - m.gain) * time_constant_step(0.0015f, n);
    return {x.left * m.gain, x.right * m.gain};
}

}  // namespace keld::rack_fx
