// Filter effects of the rack: ladder, state-variable filter, auto-wah, formant filter.

#include <algorithm>
#include <cmath>

#include "keld/dsp/gain.h"
#include "keld/stages/rack/rack_designs.h"
#include "keld/stages/rack/rack_fx.h"
#include "keld/stages/rack/rack_tables.h"

namespace keld::rack_fx {

namespace {

constexpr bool same_value(const RackKnob& a, const RackKnob& b) {
    return a.value.curve == b.value.curve && a.value.scale == b.value.scale && a.value.base == b.value.base &&
           a.value.offset == b.value.offset;
}
// swept_cutoff reads the "Filter" rows for the ladder as well, so a change to only one of the two
// must stop the build.
static_assert(same_value(rack_knob("Ladder Filter", "Cutoff"), rack_knob("Filter", "Cutoff")) &&
                  same_value(rack_knob("Ladder Filter", "LFO Depth"), rack_knob("Filter", "LFO Depth")) &&
                  same_value(rack_knob("Ladder Filter", "Env Follow"), rack_knob("Filter", "Env Follow")),
              "the ladder and the filter sweep their cutoff alike");

// Swept cutoff shared by the ladder and the filter: LFO (knobs d, e) and envelope (knob f).
float swept_cutoff(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& CUTOFF = rack_knob("Filter", "Cutoff");
    constexpr const RackKnob& LFO_DEPTH = rack_knob("Filter", "LFO Depth");
    constexpr const RackKnob& ENV = rack_knob("Filter", "Env Follow");
    // 0.05 x 200^e Hz, where the value text has always read 0.05 x 100^e.
    const float phi = advance(s.mem.phase[0], 0.05f * std::pow(200.0f, k.e) / s.rate);
    const float level = (std::fabs(x.left) + std::fabs(x.right)) * 0.5f;
    float& env = s.mem.env[0];
    // Fixed steps per sample, not per second: about 100 samples to rise and 2000 to fall, so the
    // times in milliseconds change with the rate.
    env += (level - env) * (level > env ? 0.01f : 0.0005f);
    // Both sweeps add in octaves, so they multiply the cutoff. The envelope part is full once env
    // reaches 0.125.
    const float octaves = rack_knob_value(LFO_DEPTH, k.d) * std::sin(TWO_PI * phi) +
                          rack_knob_value(ENV, k.f) * std::min(8.0f * env, 1.0f);
    // Only the lower limit is set here; each caller caps the result at 0.45 x its rate.
    return std::max(rack_knob_value(CUTOFF, k.a) * std::exp2(octaves), 20.0f);
}

struct SvfOut {
    float lp, bp, hp;
};

// Trapezoidal state-variable filter; `s` holds s1, s2.
SvfOut svf(float* s, float x, float g, float k) noexcept {
    // h solves the feedback loop within the sample, so no delay is needed in it. From zero state,
    // x = 1, g = 1, k = 2 give h = 0.25 and lp = bp = hp = 0.25.
    const float h = 1.0f / (1.0f + g * (g + k));
    const float bp = g * h * (x - s[1]) + h * s[0];
    const float lp = g * g * h * (x - s[1]) + g * h * s[0] + s[1];
    // Both outputs need the old s1 and s2, so the states move only after bp and lp are computed.
    s[0] = 2.0f * bp - s[0];
    s[1] = 2.0f * lp - s[1];
    return {lp, bp, x - k * bp - lp};
}

// LP through BP to HP as u goes 0 .. 2.
float mode_blend(SvfOut o, float u) noexcept {
    // The branches meet at u = 1, where each gives bp alone; u = 1.5 is half bp, half hp.
    return u < 1.0f ? o.bp * u + o.lp * (1.0f - u) : o.hp * (u - 1.0f) + o.bp * (2.0f - u);
}

}  // namespace

// Four one-pole low-passes in series per channel, in filter[0..3] and filter[4..7], with the last
// one fed back into a tanh. The sweep runs once per pair, so both channels share a cutoff.
StereoSample ladder_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float fc = swept_cutoff(s, k, x);
    const float g = std::exp(-TWO_PI * std::min(fc, 0.45f * n) / n);
    const float drive = 6.0f * k.c + 1.0f;
    const auto one = [&](float* y, float in) {
        // y[3] is still the previous sample's output here. The tanh bounds what enters the stages,
        // so strong feedback cannot grow without limit.
        const float u = std::tanh((in - 3.9f * k.b * y[3]) * drive);
        y[0] += (u - y[0]) * (1.0f - g);
        y[1] += (y[0] - y[1]) * (1.0f - g);
        y[2] += (y[1] - y[2]) * (1.0f - g);
        y[3] += (y[2] - y[3]) * (1.0f - g);
        // Small signals gain drive / sqrt(drive): at full knob c, drive 7 lifts them about 2.65
        // times, while the tanh limits loud ones to about 0.38.
        return y[3] / std::sqrt(drive);
    };
    return {one(&s.mem.filter[0], x.left), one(&s.mem.filter[4], x.right)};
}

StereoSample svf_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float fc = swept_cutoff(s, k, x);
    // The cap keeps the tangent's argument below pi / 2, where it would blow up; g tops out near
    // 6.3.
    const float g = std::tan(PI * std::min(fc, 0.45f * s.rate) / s.rate);
    // Damping is 1 / Q: 2 at knob b = 0, 0.05 at 1. It never reaches 0, so the resonance always
    // decays.
    const float damping = 2.0f - 1.95f * k.b;
    const float u = 2.0f * k.c;
    return {mode_blend(svf(&s.mem.filter[0], x.left, g, damping), u),
            mode_blend(svf(&s.mem.filter[2], x.right, g, damping), u)};
}

StereoSample auto_wah(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float m = (std::fabs(x.left) + std::fabs(x.right)) * 0.5f;
    float& env = s.mem.env[0];
    // Attack runs from 0.3 to 30 ms over knob d, release from 12 ms to 1.2 s over knob e.
    const float tau = m > env ? 0.0003f * std::pow(100.0f, k.d) : 0.012f * std::pow(100.0f, k.e);
    env += (m - env) * time_constant_step(tau, n);
    const float drive = (30.0f * k.a + 2.0f) * env;
    // Rests at 300 Hz and opens by 1 to 5 octaves. Drive is capped at 1, so the highest cutoff is
    // 300 x 32 = 9600 Hz.
    const float fc = 300.0f * std::exp2((4.0f * k.b + 1.0f) * std::min(drive, 1.0f));
    const float g = std::tan(PI * std::min(fc, 0.45f * n) / n);
    const float damping = 2.0f - 1.9f * k.c;
    const float u = 2.0f * k.f;
    return {mode_blend(svf(&s.mem.filter[0], x.left, g, damping), u) * 1.6f,
            mode_blend(svf(&s.mem.filter[2], x.right, g, damping), u) * 1.6f};
}

StereoSample formant_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& SHIFT = rack_knob("Formant Filter", "Shift");
    const float n = s.rate;
    // 0.05 x 200^e Hz, where the value text has always read 0.05 x 100^e.
    const float phi = advance(s.mem.phase[0], 0.05f * std::pow(200.0f, k.e) / n);
    // Vowel bands move every 32 samples; the first call (counter 1 after a rebuild) designs too.
    if (s.counter % 32 == 0 || s.counter == 1) {
        // p is a position along the vowel rows. Knob a spans 0 to 4 and the LFO moves p by up to
        // knob_bipolar(k.d) rows either way.
        const float p =
            std::clamp((std::sin(TWO_PI * phi) * knob_bipolar(k.d) * 0.25f + k.a) * 4.0f, 0.0f, 4.0f);
        // Capping i at 3 keeps row i + 1 within reach at the top: p = 4 gives i = 3, t = 1, which
        // is row 4 alone.
        const auto i = std::min(static_cast<std::size_t>(p), std::size_t{3});
        const float t = p - static_cast<float>(i);
        for (std::size_t f = 0; f < 3; ++f) {
            const float hz = (VOWEL_FORMANTS[i][f] * (1.0f - t) + VOWEL_FORMANTS[i + 1][f] * t) *
                             rack_knob_value(SHIFT, k.c);
            const BiquadCoeffs c = rbj_bandpass(n, hz, 10.0f * k.b + 2.0f);
            // Only the coefficients are replaced, so the filters keep ringing through a redesign.
            s.mem.bp[0][f].c = c;
            s.mem.bp[1][f].c = c;
        }
    }
    const auto one = [](std::array<Biquad, 3>& bp, float in) {
        return (biquad_process(bp[0], in) + 0.7f * biquad_process(bp[1], in) +
                0.4f * biquad_process(bp[2], in)) *
               2.5f;
    };
    return {one(s.mem.bp[0], x.left), one(s.mem.bp[1], x.right)};
}

}  // namespace keld::rack_fx
