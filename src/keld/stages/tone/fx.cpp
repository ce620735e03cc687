/*
 * Runs distortion, lo-fi, chorus, ensemble and phaser on one mono sample at a time and blends the
 * stereo result with the dry signal. fx_new designs the fixed filters and sizes the rings,
 * fx_prepare copies a block's settings into fx.block, and fx_tick then takes its settings from
 * that copy. The distortion runs inside the oversampling path, with one FxCurve per rate because
 * its filter designs depend on the rate. The dry signal passes through a ring of its own so that
 * it lines up with the oversampled one, and the activity ramp fades between the two.
 */
#include "keld/stages/tone/fx.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/dsp_constants.h"

namespace keld {
namespace {

constexpr float AMOUNT_FLOOR = 0.001f;  // an effect amount at or below this is off
constexpr float INPUT_LP_HZ = 120.0f;
constexpr float DC_HZ = 10.0f;
constexpr float TONE_STEP_HZ = 1.0f;  // change of `dist_tone` before the low-pass is redesigned
constexpr float TONE_Q = 0.7f;        // alpha = sin w / 1.4
// tanh(0.2) and tanh(0.15): subtracting them brings the biased Tube and Amp / Cab curves back to 0
// for silent input.
constexpr float TANH_0_2 = 0.19737533f;
constexpr float TANH_0_15 = 0.14888504f;
// Amp / Cab: a tightened input, then a cabinet with a low resonance, a boxy-mid scoop and a
// fourth-order Butterworth roll-off above 8 kHz.
constexpr float CAB_LOW_HZ = 85.0f;
constexpr float CAB_MID_HZ = 900.0f;
constexpr float CAB_HIGH_HZ = 8000.0f;
// Lo-fi band: the crusher works on a telephone-like band.
constexpr float LOFI_LOW_HZ = 250.0f;
constexpr float LOFI_HIGH_HZ = 4000.0f;
constexpr float BUTTERWORTH_Q = 1.0f / SQRT2_F;
constexpr float MOD_RING_S = 0.03f;  // chorus and ensemble taps stay below 16 ms
constexpr float PHASER_FEEDBACK = 0.55f;
constexpr float PHASER_LOW_HZ = 250.0f;  // sweep 250 Hz .. 2 kHz, three octaves
constexpr float PHASER_OCTAVES = 3.0f;

float wrap_cycles(float phase) noexcept {
    return phase - std::floor(phase);
}

Biquad biquad_of(float rate, std::uint64_t kind, float freq, float q, float gain_db = 0.0f) noexcept {
    return Biquad{
        .c = design_biquad(rate, Band{.on = true, .kind = kind, .freq = freq, .gain = gain_db, .q = q})};
}

void clear_memories(FxCurve& c) noexcept {
    c.input_lp.y = c.dc.y = 0.0f;
    c.tone_lp.s1 = c.tone_lp.s2 = 0.0f;
    c.crush_count = c.crush_held = 0.0f;
    c.amp_in.s1 = c.amp_in.s2 = 0.0f;
    for (Biquad& f : c.cabinet) f.s1 = f.s2 = 0.0f;
}

// Every carried sample and filter state; designs and the block's constants stay.
void clear_state(Fx& fx) noexcept {
    fx.activity = {};
    for (FxCurve& c : fx.curves) clear_memories(c);
    delay_ring_clear(fx.dry);
    delay_ring_clear(fx.side);
    for (Biquad& f : fx.lofi_band) f.s1 = f.s2 = 0.0f;
    fx.lofi_count = fx.lofi_held = 0.0f;
    delay_ring_clear(fx.chorus);
    fx.chorus_phase = 0.0f;
    delay_ring_clear(fx.ensemble);
    fx.ens_slow = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f};  // three voices that never move together
    fx.ens_fast = 0.0f;
    fx.phaser_phase = 0.0f;
    for (auto& z : fx.phaser_z) z.fill(0.0f);
    fx.phaser_fb.fill(0.0f);
}

// One channel of the phaser: six first-order all-passes with feedback around them.
float phaser_channel(std::array<float, PHASER_STAGES>& z, float& fb, float a, float in) noexcept {
    // The feedback is the chain's previous output. The all-passes have unit gain, so a factor of
    // 0.55 keeps the loop from growing.
    float u = in + PHASER_FEEDBACK * fb;
    for (float& s : z) {
        const float y = a * u + s;
        s = u - a * y;
        u = y;
    }
    fb = u;
    return u;
}

// The sweep position m runs 0 .. 1: 0 gives 250 Hz, 0.5 about 707 Hz and 1 gives 2000 Hz.
float phaser_coeff(float rate, float m) noexcept {
    // Kept below Nyquist so that tan stays finite at very low rates.
    const float f = std::min(PHASER_LOW_HZ * std::exp2(PHASER_OCTAVES * m), 0.45f * rate);
    const float t = std::tan(PI_F * f / rate);
    return (t - 1.0f) / (t + 1.0f);
}

}  // namespace

FxCurve fx_curve_new(float rate) noexcept {
    FxCurve c;
    c.rate = rate;
    c.input_lp.a = one_pole_coeff(rate, INPUT_LP_HZ);
    c.dc.a = one_pole_coeff(rate, DC_HZ);
    c.amp_in = biquad_of(rate, BAND_LOW_CUT, CAB_LOW_HZ, BUTTERWORTH_Q);
    // The two roll-off sections share one corner; their Q values 0.5412 and 1.3066 are the pair
    // that makes the cascade a fourth-order Butterworth.
    c.cabinet = {biquad_of(rate, BAND_LOW_CUT, CAB_LOW_HZ, 1.2f),
                 biquad_of(rate, BAND_BELL, CAB_MID_HZ, 0.8f, -4.0f),
                 biquad_of(rate, BAND_HIGH_CUT, CAB_HIGH_HZ, 0.5412f),
                 biquad_of(rate, BAND_HIGH_CUT, CAB_HIGH_HZ, 1.3066f)};
    return c;
}

float fx_curve(FxCurve& c, float v, std::uint64_t kind, float drive) noexcept {
    // Drive 0 leaves the level alone and drive 1 multiplies it by 31; v = 0.1 at drive 0.5 becomes
    // 1.6. d below stays undriven, since the crushers use the drive to set their resolution
    // instead.
    const float e = v * (30.0f * drive + 1.0f);
    const float d = std::clamp(v, -1.0f, 1.0f);
    switch (kind) {
        case 1:  // Tape
            return e / (std::fabs(e) + 1.0f) * 1.2f;
        case 2:  // Hard Clip
            return std::clamp(e, -0.6f, 0.6f);
        case 3:  // Fuzz
            return (1.0f - std::exp(-2.0f * std::fabs(e))) * std::copysign(1.0f, e) * 0.8f;
        case DIST_KIND_CRUSH: {  // sample-rate and bit reduction
            // At drive 0.5 the period is 6 calls and the grid 256 steps per unit. Calls come at
            // the path's rate, so at 4x six of them span 1.5 base samples. Subtracting the period
            // instead of zeroing the count keeps the remainder of fractional periods.
            const float period = 10.0f * drive + 1.0f;
            c.crush_count += 1.0f;
            if (c.crush_count >= period) {
                c.crush_count -= period;
                const float q = std::exp2(12.0f - 8.0f * drive);
                c.crush_held = std::round(d * q) / q;
            }
            return c.crush_held * 1.5f;
        }
        case 5:  // Overdrive
            return e >= 0.0f ? std::tanh(e) * 0.85f : std::tanh(0.65f * e) / 0.65f * 0.6f;
        case 6:  // Wavefold
            return std::sin(0.35f * e) * 0.8f;
        case 7: {  // Rectifier
            const float t = std::tanh(e);
            // Both halves come out positive: e = 1 gives about 0.65 and e = -1 about 0.26. The DC
            // blocker in fx_saturation_curve removes the offset this adds.
            return (0.3f * t + 0.7f * std::fabs(t)) * 0.85f;
        }
        case 8: {  // Diode
            const float ep = 0.8f * e;
            const float th = std::tanh(ep);
            return (0.06f * th * th + ep / std::pow(std::pow(std::fabs(ep), 1.6f) + 1.0f, 0.625f)) * 0.9f;
        }
        case DIST_KIND_AMP_CAB: {
            const float g = biquad_process(c.amp_in, v);
            const float h = std::tanh((30.0f * drive + 1.0f) * g * 0.6f + 0.15f) - TANH_0_15;
            float l = std::tanh((3.0f * drive + 1.0f) * 1.6f * h);
            for (Biquad& f : c.cabinet) l = biquad_process(f, l);
            return l * 0.9f;
        }
        case 10: {  // Bitcrush
            const float q = std::exp2(12.0f - 9.0f * drive);
            return std::round(d * q) / q * 1.4f;
        }
        default:  // 0 Tube, resting at 0
            return (std::tanh(e + 0.2f) - TANH_0_2) * 0.9f;
    }
}

float fx_saturation_curve(FxCurve& c, float x, std::uint64_t kind_a, std::uint64_t kind_b, float blend,
                          float drive, float tone, float mix) noexcept {
    if (!(mix > AMOUNT_FLOOR)) return x;
    // The comparison is with the tone last designed for, so a slow sweep still adds up to a
    // redesign, while a steady tone costs no design work per sample.
    if (!c.tone_designed || std::fabs(tone - c.tone) > TONE_STEP_HZ) {
        c.tone_lp.c =
            design_biquad(c.rate, Band{.on = true, .kind = BAND_HIGH_CUT, .freq = tone, .q = TONE_Q});
        c.tone = tone;
        c.tone_designed = true;
    }
    const float v = x - one_pole_process(c.input_lp, x);
    const bool a_usable = kind_a < DIST_KIND_COUNT;
    const bool b_usable = kind_b < DIST_KIND_COUNT;
    float shaped = 0.0f;
    if (!a_usable && !b_usable) return x;
    // Equal kinds run once: a second call in the same sample would advance the Crush counter or
    // the Amp / Cab filters twice.
    if (!b_usable || kind_a == kind_b) {
        shaped = fx_curve(c, v, kind_a, drive);
    } else if (!a_usable) {
        shaped = fx_curve(c, v, kind_b, drive);
    } else {
        const float o = std::clamp(blend, 0.0f, 1.0f);
        if (o <= 0.001f) {
            shaped = fx_curve(c, v, kind_a, drive);
        } else if (o >= 0.999f) {
            shaped = fx_curve(c, v, kind_b, drive);
        } else {
            shaped = o * fx_curve(c, v, kind_b, drive) + (1.0f - o) * fx_curve(c, v, kind_a, drive);
        }
    }
    const float y = biquad_process(c.tone_lp, shaped);
    const float wet = y - one_pole_process(c.dc, y);
    // Louder kinds are tamed as the drive rises.
    return x * (1.0f - mix) + (0.65f / (3.0f * drive + 1.0f) + 0.35f) * wet * mix * 1.4f;
}

Fx fx_new(float rate, std::uint64_t oversampling_latency) {
    Fx fx;
    fx.rate = rate;
    fx.oversampling_latency = oversampling_latency;
    fx.curves = {fx_curve_new(rate), fx_curve_new(2.0f * rate), fx_curve_new(4.0f * rate)};
    constexpr std::size_t PATH_RING = 32;  // the longest path delay is 24 samples
    fx.dry = delay_ring_new(PATH_RING);
    fx.side = delay_ring_new(PATH_RING);
    fx.lofi_band = {biquad_of(rate, BAND_LOW_CUT, LOFI_LOW_HZ, BUTTERWORTH_Q),
                    biquad_of(rate, BAND_HIGH_CUT, LOFI_HIGH_HZ, BUTTERWORTH_Q)};
    // The longest read at full depth is the ensemble's 11 + 4.6 = 15.6 ms, about 749 samples at 48
    // kHz, well inside the 1448 made here.
    const auto mod_ring = static_cast<std::size_t>(MOD_RING_S * rate) + 8;
    fx.chorus = delay_ring_new(mod_ring);
    fx.ensemble = delay_ring_new(mod_ring);
    // Needed on a new section too: it spreads the ensemble phases, which start out equal.
    clear_state(fx);
    return fx;
}

void fx_reset(Fx& fx) noexcept {
    clear_state(fx);
    for (FxCurve& c : fx.curves) c.tone_designed = false;
}

void fx_prepare(Fx& fx, const Settings& s) noexcept {
    FxBlock& b = fx.block;
    b.on = s.fx_on;
    b.dist_mix = s.dist_mix;
    b.dist_drive = s.dist_drive;
    b.dist_type = s.dist_type;
    b.dist_type2 = s.dist_type2;
    b.dist_blend = s.dist_blend;
    b.dist_tone = s.dist_tone;
    b.lofi = s.lofi;
    b.lofi_q = std::exp2(16.0f - 9.0f * s.lofi);
    b.chorus_mix = s.chorus_mix;
    b.chorus_step = s.chorus_rate / fx.rate;
    b.chorus_depth = s.chorus_depth;
    b.ens_mix = s.ens_mix;
    b.ens_step = s.ens_rate / fx.rate;
    b.ens_depth = s.ens_depth;
    b.phaser_mix = s.phaser_mix;
    b.phaser_step = s.phaser_rate / fx.rate;
    b.fx_mix = s.fx_mix;
    const bool any = s.dist_mix > AMOUNT_FLOOR || s.lofi > AMOUNT_FLOOR || s.chorus_mix > AMOUNT_FLOOR ||
                     s.ens_mix > AMOUNT_FLOOR || s.phaser_mix > AMOUNT_FLOOR;
    b.work = s.fx_on && any;
    b.path = os_path(fx.oversampling_latency, s.os_fx, s.oversample);
    // Taken from the path just chosen: fx_dry_step delays by this number, and if the two disagreed
    // the dry and wet parts would comb-filter when mixed.
    b.latency = os_path_latency(b.path, fx.oversampling_latency);
}

StereoSample fx_tick(Fx& fx, std::span<Oversampler, FX_OVERSAMPLERS> os, float x) noexcept {
    const FxBlock& b = fx.block;
    // Comes before the early return below so that the dry ring stays filled at rest; when work
    // returns it already holds the recent input.
    const float dry = fx_dry_step(fx, x);
    const float ramp = activity_step(fx.activity, b.work && std::fabs(x) >= ACTIVITY_SILENCE);
    if (!fx.activity.running) return {dry, dry};

    // Distortion, mono, at the path's rate.
    FxCurve& curve = fx.curves[b.path == OsPath::four_x ? 2 : b.path == OsPath::two_x ? 1 : 0];
    // This also runs while the ramp is 0 during priming, which is what fills the oversampler
    // histories. With the section switched off the sample goes unshaped through the same path, so
    // the fade-out keeps its alignment with the dry signal.
    const float dist = os_path_run(b.path, os[FX_OS_OUTER], os[FX_OS_INNER], x, [&](float u) {
        return b.on ? fx_saturation_curve(curve, u, b.dist_type, b.dist_type2, b.dist_blend, b.dist_drive,
                                          b.dist_tone, b.dist_mix)
                    : u;
    });
    float d = dry + (dist - dry) * ramp;

    if (b.lofi > AMOUNT_FLOOR) {
        const float f = biquad_process(fx.lofi_band[1], biquad_process(fx.lofi_band[0], d));
        const float period = 1.0f + 3.0f * b.lofi;
        fx.lofi_count += 1.0f;
        if (fx.lofi_count >= period) {
            // At lofi = 0.5 the period is 2.5: carrying the remainder over gives holds of 3, 2, 3,
            // 2 samples, which average out right.
            fx.lofi_count -= period;
            fx.lofi_held = std::round(std::tanh(2.0f * f) * 0.6f * b.lofi_q) / b.lofi_q;
        }
        d = d * (1.0f - b.lofi) + fx.lofi_held * 1.6f * b.lofi;
    }

    float l = d, r = d;
    if (b.chorus_mix > AMOUNT_FLOOR) {
        delay_ring_push(fx.chorus, d);
        fx.chorus_phase = wrap_cycles(fx.chorus_phase + b.chorus_step);
        // At full depth the taps swing between 3 and 15 ms around 9 ms, 144 .. 720 samples at 48
        // kHz.
        const float swing = 0.006f * b.chorus_depth;
        const float tl =
            delay_read_cubic(fx.chorus, fx.rate * (0.009f + swing * std::sin(TWO_PI_F * fx.chorus_phase)));
        // The right voice a quarter cycle ahead.
        const float tr = delay_read_cubic(
            fx.chorus, fx.rate * (0.009f + swing * std::sin(TWO_PI_F * (fx.chorus_phase + 0.25f))));
        const float keep = 1.0f - 0.5f * b.chorus_mix;
        l = d * keep + b.chorus_mix * tl;
        r = d * keep + b.chorus_mix * tr;
    }

    if (b.ens_mix > AMOUNT_FLOOR) {
        // Fed from d, not from l and r, so chorus and ensemble work side by side; the chorus
        // result is only scaled by keep.
        delay_ring_push(fx.ensemble, d);
        fx.ens_fast = wrap_cycles(fx.ens_fast + 6.3f * b.ens_step);
        std::array<float, ENSEMBLE_VOICES> e{};
        for (std::size_t k = 0; k < ENSEMBLE_VOICES; ++k) {
            fx.ens_slow[k] = wrap_cycles(fx.ens_slow[k] + b.ens_step);
            const float wobble = 0.004f * std::sin(TWO_PI_F * fx.ens_slow[k]) +
                                 0.0006f * std::sin(TWO_PI_F * (fx.ens_fast + static_cast<float>(k) / 3.0f));
            e[k] = delay_read_cubic(fx.ensemble, fx.rate * (0.011f + b.ens_depth * wobble));
        }
        const float keep = 1.0f - 0.45f * b.ens_mix;
        const float wet = 0.75f * b.ens_mix;
        // Voice 0 leans left, voice 2 leans right and voice 1 sits in the middle; the weights add
        // up to 1.4 on each side, which keeps the two balanced.
        l = l * keep + wet * (0.8f * e[0] + 0.45f * e[1] + 0.15f * e[2]);
        r = r * keep + wet * (0.8f * e[2] + 0.45f * e[1] + 0.15f * e[0]);
    }

    if (b.phaser_mix > AMOUNT_FLOOR) {
        fx.phaser_phase = wrap_cycles(fx.phaser_phase + b.phaser_step);
        // The sine is mapped from -1 .. 1 to the 0 .. 1 that phaser_coeff expects; the right
        // channel runs a quarter cycle ahead.
        const float al = phaser_coeff(fx.rate, 0.5f + 0.5f * std::sin(TWO_PI_F * fx.phaser_phase));
        const float ar = phaser_coeff(fx.rate, 0.5f + 0.5f * std::sin(TWO_PI_F * (fx.phaser_phase + 0.25f)));
        const float keep = 1.0f - 0.5f * b.phaser_mix;
        l = l * keep + b.phaser_mix * phaser_channel(fx.phaser_z[0], fx.phaser_fb[0], al, l);
        r = r * keep + b.phaser_mix * phaser_channel(fx.phaser_z[1], fx.phaser_fb[1], ar, r);
    }

    const StereoSample out{dry + (l - dry) * b.fx_mix, dry + (r - dry) * b.fx_mix};
    if (!std::isfinite(out.left) || !std::isfinite(out.right)) {
        // A NaN kept by a filter, ring or all-pass would silence the section for good: start clean.
        for (Oversampler& o : os) o = oversampler_new();
        // Filter designs survive this. The activity is stopped again, so the next sample with work
        // starts 37 priming samples before the fade-in.
        clear_state(fx);
        return {};
    }
    return out;
}

}  // namespace keld
