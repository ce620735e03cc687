// Character effects of the rack: OTT multiband, compressor, rotary speaker, vocoder, granular,
// vinyl and tape age.

#include <algorithm>
#include <cmath>

#include "keld/dsp/gain.h"
#include "keld/stages/rack/rack_fx.h"
#include "keld/stages/rack/rack_tables.h"

namespace keld::rack_fx {

// Each channel runs through its own multiband state, so left and right are compressed
// independently. Knob a acts twice: it sets the band gains at a, 2a and 3a, and is also passed on
// as the last argument.
StereoSample ott_multiband(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& TIME = rack_knob("OTT Multiband", "Time");
    constexpr const RackKnob& LOW_SPLIT = rack_knob("OTT Multiband", "Low Split");
    constexpr const RackKnob& HIGH_SPLIT = rack_knob("OTT Multiband", "High Split");
    const std::array<MbBand, 3> bands{MbBand{.thresh = -30.0f, .ratio = 4.0f, .gain = k.a},
                                      MbBand{.thresh = -28.0f, .ratio = 4.0f, .gain = 2.0f * k.a},
                                      MbBand{.thresh = -34.0f, .ratio = 4.0f, .gain = 3.0f * k.a}};
    // The split ranges cannot cross: the low one spans 40 to 360 Hz and the high one 790 to 7900
    // Hz, so lo stays below hi at any knob positions.
    const float lo = rack_knob_value(LOW_SPLIT, k.d);
    const float hi = rack_knob_value(HIGH_SPLIT, k.e);
    const float release_ms = rack_knob_value(TIME, k.b);
    const auto one = [&](Multiband& m, float in) {
        return multiband_process(m, in, bands, lo, hi, 30.0f * k.b + 2.0f, release_ms, k.c, k.a);
    };
    return {one(s.ott[0], x.left), one(s.ott[1], x.right)};
}

// One detector feeds one compressor state, and the resulting gain is applied to both channels,
// which keeps the stereo balance. Knob a moves threshold, ratio and makeup together: from -8 dB at
// 2:1 to -40 dB at 6:1.
StereoSample compressor(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& RELEASE = rack_knob("Compressor", "Release");
    constexpr const RackKnob& STYLE = rack_knob("Compressor", "Style");
    constexpr const RackKnob& ATTACK = rack_knob("Compressor", "Attack");
    constexpr const RackKnob& KNEE = rack_knob("Compressor", "Knee");
    const CompStyle& style = COMP_STYLE[rack_knob_index(STYLE, k.c, COMP_STYLE.size())];
    const float ratio = 4.0f * k.a + 2.0f;
    // The louder channel drives the detector; the right one on a tie.
    const float detector = std::fabs(x.left) > std::fabs(x.right) ? x.left : x.right;
    const CompParams p{.threshold = -32.0f * k.a - 8.0f,
                       .ratio = ratio,
                       .attack = style.attack_ms * rack_knob_value(ATTACK, k.d),
                       .release = rack_knob_value(RELEASE, k.b),
                       .makeup = 0.0f,
                       .knee = rack_knob_value(KNEE, k.e)};
    // Run only to update s.comp; the next line reads its gain_reduction, so the order matters. The
    // makeup passed in is 0 because it is added there instead.
    compressor_process(s.comp, detector, p, style.character, 0.0f);
    // Makeup grows with a: none at 0, and (1 - 1/6) x 14, about 11.7 dB, at 1.
    const float g = db_gain((1.0f - 1.0f / ratio) * 14.0f * k.a - s.comp.gain_reduction);
    return {x.left * g, x.right * g};
}

// The input is summed to mono, saturated and split at 800 Hz. The low part becomes the drum; the
// rest goes through a delay ring to become the horn. Each output is a microphone reading that
// shared signal half a turn apart.
StereoSample rotary_speaker(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& SPEED = rack_knob("Rotary Speaker", "Speed");
    constexpr const RackKnob& DISTANCE = rack_knob("Rotary Speaker", "Mic Distance");
    constexpr const RackKnob& RAMP = rack_knob("Rotary Speaker", "Ramp");
    const float n = s.rate;
    RackMemory& m = s.mem;
    const float ramp = rack_knob_value(RAMP, k.f);
    // The speed knob names the horn's speed; the drum follows its own curve.
    m.horn_rate += (rack_knob_value(SPEED, k.a) - m.horn_rate) / (ramp * 0.8f * n);
    // Both rotors glide towards their target speed as one-pole filters. At ramp 1 the horn's time
    // constant is 0.8 s and the drum's 2.5 s; the knob scales both by 1/4 to 4. The drum's target
    // runs from 0.65 to about 5.8 Hz.
    m.drum_rate += (0.65f * std::pow(8.923078f, k.a) - m.drum_rate) / (ramp * 2.5f * n);
    const float horn = TWO_PI * advance(m.phase[0], m.horn_rate / n);
    const float drum = TWO_PI * advance(m.phase[1], m.drum_rate / n);
    const float drive = 6.0f * k.c + 1.0f;
    // Dividing by drive again keeps quiet signals at unity gain, so the knob adds saturation
    // rather than level.
    const float u = std::tanh((x.left + x.right) * 0.5f * drive) / drive;
    // Worked out only while the coefficient is still 0, so it keeps the sample rate of that first
    // call until the state is cleared.
    if (m.rotor_low.a == 0.0f) m.rotor_low.a = one_pole_coef(n, 800.0f);
    const float low = one_pole_process(m.rotor_low, u);
    delay_ring_push(s.ring_l, u - low);
    // The distance stops counting at 1.6, reached at e = 0.8. With full depth the horn's delay
    // then swings between 1.2 and 4.08 ms, which the ring must be able to hold.
    const float sweep = std::min(rack_knob_value(DISTANCE, k.e), 1.6f) * k.b * 0.0009f;
    const float am_horn = std::min(0.35f * k.b * 2.0f * k.e, 0.9f);
    const float am_drum = std::min(0.25f * k.b * 2.0f * k.e, 0.9f);
    // At the centre both rotors play at full level; turning either way fades only the other one.
    // At d = 0.75 the horn stays at 1 and the drum drops to 0.5.
    const float drum_w = std::min(2.0f * (1.0f - k.d), 1.0f);
    const float horn_w = std::min(2.0f * k.d, 1.0f);
    const auto side = [&](float th, float td) {
        const float hi = delay_read_cubic(s.ring_l, ((std::sin(th) + 1.0f) * sweep + 0.0012f) * n);
        return hi * (1.0f - (1.0f - std::cos(th)) * am_horn * 0.5f) * horn_w +
               low * (1.0f - (1.0f - std::cos(td)) * am_drum * 0.5f) * drum_w;
    };
    return {side(horn, drum), side(horn + PI, drum + PI)};
}

// The mid signal's level in each band shapes the same band of a synthetic chord. s.vocoder must
// point to a bank, with room for the chosen number of bands and the chord's oscillators.
StereoSample vocoder(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& CHORD = rack_knob("Vocoder", "Chord");
    constexpr const RackKnob& BANDS = rack_knob("Vocoder", "Bands");
    constexpr const RackKnob& FORMANT = rack_knob("Vocoder", "Formant");
    const float n = s.rate;
    RackMemory& m = s.mem;
    VocoderBank& v = *s.vocoder;
    const float nb = rack_knob_value(BANDS, k.d);
    const auto bands = static_cast<std::uint64_t>(nb);
    const float shift = std::exp2(rack_knob_value(FORMANT, k.e) / 12.0f);
    // The band count is a whole number and c lies in [0, 1], so the key differs for every pair: 16
    // bands with c = 0.5 gives 160.5. The filters are redesigned only when it or the shift
    // changes.
    const float key = 10.0f * nb + k.c;
    if (key != m.vocoder_key || shift != m.vocoder_shift) {
        const float top = (6000.0f * k.c + 4000.0f) / 120.0f;
        const float q = 0.375f * nb;  // alpha = sin w / (0.75 n)
        for (std::size_t j = 0; j < bands; ++j) {
            // Centres are spaced evenly in pitch from 120 Hz up to 4 to 10 kHz, depending on c.
            // The upper clamp keeps them below half the sample rate, as does the one on the
            // shifted centres.
            const float fj = std::min(
                std::max(120.0f * std::pow(top, static_cast<float>(j) / (nb - 1.0f)), 10.0f), 0.45f * n);
            v.analysis[j].c = rbj_bandpass(n, fj, q);
            const BiquadCoeffs synth = rbj_bandpass(n, std::min(std::max(fj * shift, 10.0f), 0.45f * n), q);
            v.synth[0][j].c = v.synth[1][j].c = synth;
        }
        v.rise = time_constant_step(0.002f, n);
        v.fall = time_constant_step((1.0f - k.c) * 0.04f + 0.015f, n);
        v.dc[0].a = v.dc[1].a = one_pole_coef(n, 20.0f);
        m.vocoder_key = key;
        m.vocoder_shift = shift;
    }
    float note;
    if (k.a < 0.04f) {
        // Without a finite pitch the last note is held, so the carrier does not jump in unpitched
        // passages.
        if (std::isfinite(s.pitch)) m.vocoder_note = std::round(s.pitch);
        note = m.vocoder_note;
    } else {
        // The rest of the travel covers MIDI notes 36 to 72; a = 0.52 gives 54.
        note = std::round((k.a - 0.04f) / 0.96f * 36.0f + 36.0f);
    }
    const VocoderChord& chord = VOCODER_CHORD[rack_knob_index(CHORD, k.b, VOCODER_CHORD.size())];
    float saw = 0.0f;
    for (std::size_t i = 0; i < chord.count; ++i) {
        const float hz = 440.0f * std::exp2((note + chord.intervals[i] - 69.0f) / 12.0f);
        saw += 2.0f * advance(v.osc[i], hz / n) - 1.0f;
    }
    // Keeps chords of different sizes at a similar loudness. The count must not be 0.
    saw /= std::sqrt(static_cast<float>(chord.count));
    const float noise = 2.0f * uniform(m.noise) - 1.0f;
    const float noisy = 0.8f * k.f * noise + (1.0f - 0.8f * k.f) * saw;
    const float mid = (x.left + x.right) * 0.5f;
    // The top bands, 3/16 of them rounded down, take the carrier with noise mixed in: with 16
    // bands the first 13 use the plain saw, with 8 the first 7.
    const std::size_t voiced_bands = bands - (3 * bands) / 16;
    float left = 0.0f, right = 0.0f;
    for (std::size_t j = 0; j < bands; ++j) {
        const float level = std::fabs(biquad_process(v.analysis[j], mid));
        v.env[j] += (level - v.env[j]) * (level > v.env[j] ? v.rise : v.fall);
        const float carrier = j < voiced_bands ? saw : noisy;
        const bool odd = j % 2 == 1;
        // Even bands lean left and odd bands right, giving width from a mono source.
        left += biquad_process(v.synth[0][j], carrier) * v.env[j] * (odd ? 0.85f : 1.15f);
        right += biquad_process(v.synth[1][j], carrier) * v.env[j] * (odd ? 1.15f : 0.85f);
    }
    // Fewer bands are turned up to compensate: 4.5 at 16 bands, about 6.4 at 8.
    const float scale = 4.5f * std::sqrt(16.0f / nb);
    left *= scale;
    right *= scale;
    // Subtracting a 20 Hz low-pass removes any DC offset.
    return {left - one_pole_process(v.dc[0], left), right - one_pole_process(v.dc[1], right)};
}

// Input is recorded into a circular buffer, and up to twelve windowed grains read it back at their
// own rate and direction. Recording comes first, then spawning, then mixing, so a new grain sounds
// from the same sample.
StereoSample granular(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& SIZE = rack_knob("Granular", "Grain Size");
    constexpr const RackKnob& PITCH = rack_knob("Granular", "Pitch");
    constexpr const RackKnob& DENSITY = rack_knob("Granular", "Density");
    const float n = s.rate;
    RackMemory& m = s.mem;
    const std::size_t size = s.work[0].size();
    const auto sizef = static_cast<double>(size);
    std::size_t& w = m.grain_write;
    w = (w + 1) % size;
    s.work[0][w] = x.left;
    s.work[1][w] = x.right;

    const float length = rack_knob_value(SIZE, k.a) * n / 1000.0f;
    m.spawn -= 1.0f;
    if (m.spawn <= 0.0f) {
        // The divisor is the intended number of overlapping grains. A 960-sample grain with b =
        // 0.5 and density 1 spawns every 960 / 3.5, about 274 samples.
        m.spawn = length / (rack_knob_value(DENSITY, k.d) * (4.0f * k.b + 1.5f));
        // The first free grain takes the new one; with all twelve busy none starts.
        for (Grain& g : s.grains) {
            if (g.pos < g.length) continue;
            const float ratio = std::exp2(rack_knob_value(PITCH, k.c) / 12.0f);
            // The chance of reverse is 1 at e = 0, falls to 0 at the centre and climbs back to
            // only 0.5 at e = 1.
            const float p_reverse = k.e < 0.5f ? (0.5f - k.e) * 2.0f : k.e - 0.5f;
            const bool reverse = uniform(m.noise) < p_reverse;
            g.pan = std::clamp(2.0f * (2.0f * uniform(m.noise) - 1.0f) * k.b * k.f, -1.0f, 1.0f);
            float offset, scatter;
            if (k.dly_ms < 0.5f) {
                // Starts far enough back that the whole grain is already recorded, whichever way
                // it plays.
                offset = std::max(ratio, 1.0f) * length + 2.0f;
                scatter = 0.8f;
            } else {
                // On top of the set delay, a forward grain needs only the lead it will gain on the
                // write position, while a reverse one starts at its far end and needs its full
                // span. At ratio 2 and 960 samples that is 960 against 1920, plus 2 spare.
                offset =
                    k.dly_ms * 0.001f * n + (reverse ? ratio : std::max(ratio - 1.0f, 0.0f)) * length + 2.0f;
                scatter = 0.12f;
            }
            const double back = static_cast<double>(uniform(m.noise) * k.b * scatter * n + offset);
            g.start = std::fmod(static_cast<double>(w) - back, sizef);
            if (g.start < 0.0) g.start += sizef;
            g.rate = reverse ? -ratio : ratio;
            // Copied into the grain, so turning the size knob leaves sounding grains and their
            // windows alone.
            g.length = length;
            g.pos = 0.0f;
            break;
        }
    }
    float left = 0.0f, right = 0.0f;
    for (Grain& g : s.grains) {
        if (g.pos >= g.length) continue;
        const float win = std::sin(PI * g.pos / g.length);
        // A reverse grain has a negative rate, so it begins at start plus its span and runs down
        // to start.
        const double at = g.rate >= 0.0f ? g.start + static_cast<double>(g.rate * g.pos)
                                         : g.start - static_cast<double>(g.rate * (g.length - g.pos));
        double idx = std::fmod(at, sizef);
        if (idx < 0.0) idx += sizef;
        // Adding the size to a tiny negative index can round to the size itself; the clamp keeps
        // the read in bounds, and frac = 1 then picks sample 0.
        const auto i0 = std::min(static_cast<std::size_t>(idx), size - 1);
        const std::size_t i1 = (i0 + 1) % size;
        const auto frac = static_cast<float>(idx - static_cast<double>(i0));
        const float vl = s.work[0][i0] + (s.work[0][i1] - s.work[0][i0]) * frac;
        const float vr = s.work[1][i0] + (s.work[1][i1] - s.work[1][i0]) * frac;
        // The squared sine starts and ends at zero, which avoids clicks. Panning only turns down
        // the opposite channel.
        left += vl * win * win * (1.0f - std::max(g.pan, 0.0f));
        right += vr * win * win * (1.0f + std::min(g.pan, 0.0f));
        g.pos += 1.0f;
    }
    const float g = 1.45f / (1.5f * k.b + 1.0f);
    return {left * g, right * g};
}

// Each channel passes through a wobbling delay and a band-limiting filter pair, then gains clicks
// and hiss, and finally the pitch change. Clicks and hiss are therefore not dulled by age but do
// follow the speed knob.
StereoSample vinyl(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& SPEED = rack_knob("Vinyl & Tape Age", "Speed");
    const float n = s.rate;
    RackMemory& m = s.mem;
    if (k.c != m.age_knob) {
        // Age narrows the band from both ends: the low-pass falls from 16 kHz to 2.5 kHz while the
        // high-pass rises from 30 to 350 Hz.
        const BiquadCoeffs lp = rbj_lowpass(n, 16000.0f * std::pow(0.15625f, k.c), 0.707f);
        const BiquadCoeffs hp = rbj_highpass(n, 30.0f * std::pow(11.666667f, k.c), 0.707f);
        for (std::size_t ch = 0; ch < 2; ++ch) {
            m.bp[ch][0].c = lp;
            m.bp[ch][1].c = hp;
        }
        m.age_knob = k.c;
    }
    const float wow = std::sin(TWO_PI * advance(m.phase[0], 0.55f / n));
    const float flutter = std::sin(TWO_PI * advance(m.phase[1], 6.5f / n));
    m.click *= 0.92f;
    // The chance per sample averages 40 a² clicks a second at any sample rate, so 10 at a = 0.5.
    // Each dies to a tenth in about 28 samples.
    if (uniform(m.noise) < k.a * k.a * 40.0f / n) {
        const float size = 0.15f + 0.35f * uniform(m.noise);
        m.click = size * (2.0f * uniform(m.noise) - 1.0f);
    }
    const float hiss = k.c * (2.0f * uniform(m.noise) - 1.0f) * 0.004f * k.f;
    // At full depth the delay stays between 1.1 and 6.9 ms, so it never reaches the write
    // position.
    const float delay = (0.004f + k.b * (0.0025f * wow + 0.0004f * flutter)) * n;
    const float speed = rack_knob_value(SPEED, k.d);  // semitones
    const std::array<float, 2> in{x.left, x.right};
    std::array<DelayRing*, 2> rings{&s.ring_l, &s.ring_r};
    std::array<float, 2> out{};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        delay_ring_push(*rings[ch], in[ch]);
        const float t = delay_read_cubic(*rings[ch], delay);
        float y = biquad_process(m.bp[ch][1], biquad_process(m.bp[ch][0], t)) + m.click * k.a + 2.0f * hiss;
        // Within 0.005 of the centre, at most 0.01 semitone, the shifter is bypassed and its state
        // stands still.
        if (std::fabs(k.d - 0.5f) > 0.005f) y = pitch_shift_tick(s.shift[ch], y, std::exp2(speed / 12.0f));
        out[ch] = y;
    }
    return {out[0], out[1]};
}

}  // namespace keld::rack_fx
