/*
 * Turns each mono input sample into a stereo sum of shifted copies. doubler_block runs first for
 * each block, because it fills the voice list that doubler_sum reads. doubler_tick then screens
 * the sample and hands it to doubler_sum, which refreshes filter designs, follows the input level
 * and pushes the sample into the ring the voices share. voice_signal builds each enabled voice
 * from that ring, and the placed voices are summed and run through the cut cascades. DoublerState
 * keeps the settings behind the current designs, so filters are recomputed only when a setting
 * changes or after a reset.
 */
#include "keld/stages/space/doubler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"

namespace keld {
namespace {

// Has to hold a voice's whole delay plus the 40 ms window, which leaves about 210 ms for the set
// delay, random offset and LFO swing together.
constexpr float INPUT_RING_S = 0.25f;
constexpr float SECOND_RING_S = 0.1f;
constexpr float WINDOW_S = 0.04f;        // pitch-shift window
constexpr float LFO_MS = 3.0f;           // delay swing per unit of depth
constexpr float OFFSET_GLIDE = 0.0002f;  // per sample, about 5000 samples
constexpr float SILENT = 0.003f;
constexpr float PHRASE_GAP_S = 0.15f;
constexpr float ENV_FALL = 0.9995f;
constexpr float CHARACTER_FLOOR = 0.01f;
// Must not be 0: xorshift maps 0 to 0, so every draw would then be the same.
constexpr std::uint32_t RANDOM_SEED = 0x9e3779b9u;
constexpr std::uint64_t UNDESIGNED_SLOPE = std::numeric_limits<std::uint64_t>::max();
// Compares unequal to everything, itself included, so a cached setting holding it forces a design
// on the next comparison.
constexpr float NOT_YET = std::numeric_limits<float>::quiet_NaN();
constexpr std::array<float, DOUBLER_VOICES> START_PHASES{0.0f, 0.25f, 0.5f, 0.75f};
constexpr std::array<float, DOUBLER_VOICES> START_LFO{0.0f, 0.31f, 0.62f, 0.93f};

// Brings a phase back from either direction, since upward shifts step it below 0: -0.25 becomes
// 0.75.
float wrap01(float v) noexcept {
    v = std::fmod(v, 1.0f);
    return v < 0.0f ? v + 1.0f : v;
}

// Keeps the sign, unlike wrap01: -1.25 gives -0.25. The LFO can use that directly because sine has
// a period of one cycle.
float frac(float v) noexcept {
    return v - std::trunc(v);
}

float sin2(float phase) noexcept {
    const float s = std::sin(PI_F * phase);
    return s * s;
}

std::uint32_t xorshift(std::uint32_t& s) noexcept {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// RBJ high-pass (`high_pass`) or low-pass section for a Butterworth cascade.
BiquadCoeffs cut_section(float rate, float hz, float q, bool high_pass) noexcept {
    // The 0.45 x rate ceiling is applied last, so it wins over the 10 Hz floor and keeps the
    // corner below Nyquist. At 48 kHz the range is 10 to 21600 Hz.
    const float f = std::min(0.45f * rate, std::max(10.0f, hz));
    const float w = TWO_PI_F * f / rate;
    const float c = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    const float b0 = (high_pass ? 1.0f + c : 1.0f - c) / 2.0f;
    const float b1 = high_pass ? -(1.0f + c) : 1.0f - c;
    return {b0 / a0, b1 / a0, b0 / a0, -2.0f * c / a0, (1.0f - alpha) / a0};
}

// Replaces coefficients only; the sections' memories stay, so a cut can be moved while audio runs
// through it.
void design_cascade(std::array<std::array<Biquad, 4>, 2>& cascade, float rate, std::uint64_t slope,
                    float reso, float hz, bool high_pass) noexcept {
    const ButterworthQs qs = butterworth_qs(slope, reso);
    if (qs.count == 0) return;  // a slope outside 1 .. 3 keeps the old design, and does not run
    for (auto& channel : cascade)
        for (std::size_t k = 0; k < qs.count; ++k) channel[k].c = cut_section(rate, hz, qs.q[k], high_pass);
}

// Sections a slope runs: 1, 2 or 4; none outside 1 .. 3.
std::size_t sections_of(std::uint64_t slope) noexcept {
    return slope == 1 ? 1 : slope == 2 ? 2 : slope == 3 ? 4 : 0;
}

float run_cascade(std::array<Biquad, 4>& cascade, std::size_t sections, float v) noexcept {
    for (std::size_t k = 0; k < sections; ++k) v = biquad_process(cascade[k], v);
    return v;
}

// Two taps half a window apart, cross-faded with sin^2 weights.
float two_taps(const DelayRing& ring, float base, float window, float phase) noexcept {
    // A tap has weight 0 where its phase wraps and its delay jumps by a whole window, which hides
    // the jump. The weights add up to 1: phase 0 gives 0 and 1, phase 0.25 gives 0.5 and 0.5.
    const float p2 = frac(phase + 0.5f);
    return delay_read_cubic(ring, base + window * phase) * sin2(phase) +
           delay_read_cubic(ring, base + window * p2) * sin2(p2);
}

// Leaves the panner to doubler_reset. The one-poles lose their coefficients as well as their
// memory, so the caller must also invalidate `lc` and `hc` to have them designed again.
void clear_voice(DoublerVoiceState& v, std::size_t k) noexcept {
    delay_ring_clear(v.second);
    placement_reset(v.placement);
    v.phase = START_PHASES[k];
    v.second_phase = 0.0f;
    v.lfo = START_LFO[k];
    v.low_cut = {};
    v.high_cut = {};
    v.offset = v.offset_target = 0.0f;
    v.low_shelf = v.high_shelf = Biquad{PASS_THROUGH_COEFFS};
    v.character = NOT_YET;
}

// One voice's shifted, coloured and filtered signal.
float voice_signal(DoublerState& d, DoublerVoiceState& st, const DblVoice& voice,
                   const Settings& s) noexcept {
    const float fs = d.rate;
    const float window = WINDOW_S * fs;
    st.lfo = frac(st.lfo + voice.rate / fs);
    // At depth 1 and 48 kHz the delay swings 144 samples either way.
    const float lfo = std::sin(TWO_PI_F * st.lfo) * voice.depth * LFO_MS * 0.001f * fs;
    // Gliding to a new offset avoids a jump in the read position, which would click.
    st.offset += (st.offset_target - st.offset) * OFFSET_GLIDE;
    const float delay = std::max(2.0f, std::max(0.0f, st.offset + voice.delay_ms) * 0.001f * fs) + lfo;

    const float sign = voice.octave > 0 ? 1.0f : voice.octave < 0 ? -1.0f : 0.0f;
    // The first stage shifts by one octave at most, plus the detune: octave 1 with 0 cents gives a
    // ratio of 2, octave -1 gives 0.5.
    const float ratio = std::exp2((sign * 1200.0f + voice.detune_cents) / 1200.0f);
    // Reading at speed `ratio` means the delay changes by 1 - ratio samples per sample. At 48 kHz
    // the window is 1920 samples, so an octave up shrinks the delay by 1 each sample and wraps the
    // phase every 1920 samples.
    st.phase = wrap01((1.0f - ratio) / window + st.phase);
    float v = two_taps(d.input, delay, window, st.phase);

    const std::int32_t octave = std::clamp(voice.octave, -2, 2);
    // The second octave shifts the first stage's output again. Detune is already in that signal
    // and must not be applied twice.
    if (octave == 2 || octave == -2) {
        delay_ring_push(st.second, v);
        const float step = voice.octave > 0 ? -1.0f : 0.5f;  // (1 - ratio) for 2 and 0.5
        st.second_phase = wrap01(step / window + st.second_phase);
        v = two_taps(st.second, 2.0f, window, st.second_phase);
    }

    if (std::fabs(voice.character) > CHARACTER_FLOOR) {
        // Written as a negated equality so that the NaN left by a reset also triggers the design.
        if (!(voice.character == st.character)) {
            // Full tilt is reached at 6 either way. A character of 3 gives t = 0.5: -3 dB on the
            // low shelf and +5 dB on the high one.
            const float t = std::clamp(voice.character / 6.0f, -1.0f, 1.0f);
            st.low_shelf.c = low_shelf_coeffs(fs, 600.0f, -6.0f * t);
            st.high_shelf.c = high_shelf_coeffs(fs, 2500.0f, 10.0f * t);
            st.character = voice.character;
        }
        v = biquad_process(st.high_shelf, biquad_process(st.low_shelf, v));
    }
    if (voice.gain_db != 0.0f) v *= db_to_gain(voice.gain_db);
    // Subtracting the low-passed signal leaves the highs. Slope 0 filters here per voice; slopes 1
    // to 3 filter the sum in doubler_sum instead.
    if (s.dbl_lc_slope == 0) v -= one_pole_process(st.low_cut, v);
    if (s.dbl_hc_slope == 0) v = one_pole_process(st.high_cut, v);
    return v;
}

StereoSample doubler_sum(DoublerState& d, const Settings& s, float x) noexcept {
    const float fs = d.rate;
    // `lc` and `hc` are compared here but stored only after the one-poles are designed further
    // down. Storing them in this block would make that later check see no change.
    if (!(s.dbl_lc_slope == d.lc_slope && s.dbl_hc_slope == d.hc_slope && s.dbl_lc_reso == d.lc_reso &&
          s.dbl_hc_reso == d.hc_reso && s.dbl_lc == d.lc && s.dbl_hc == d.hc)) {
        design_cascade(d.low_cascade, fs, s.dbl_lc_slope, s.dbl_lc_reso, s.dbl_lc, true);
        design_cascade(d.high_cascade, fs, s.dbl_hc_slope, s.dbl_hc_reso, s.dbl_hc, false);
        d.lc_slope = s.dbl_lc_slope;
        d.hc_slope = s.dbl_hc_slope;
        d.lc_reso = s.dbl_lc_reso;
        d.hc_reso = s.dbl_hc_reso;
    }

    const float held = d.env * ENV_FALL;
    // Rises at once and falls slowly: from a peak of 1 it takes about 11600 samples to drop under
    // 0.003, and only then does the silence count start.
    d.env = std::isnan(held) ? std::fabs(x) : std::max(std::fabs(x), held);
    if (d.env < SILENT) {
        ++d.silence;
    } else {
        // A new phrase after more than 0.15 s of silence draws new offsets.
        if (s.dbl_rand > 0.0f && static_cast<float>(d.silence) > PHRASE_GAP_S * fs) {
            // Every voice draws, enabled or not, so switching one off does not change the numbers
            // the others get. A draw of 0.75 with `dbl_rand` at 10 gives a target of 5 ms.
            for (DoublerVoiceState& v : d.voices) {
                const float r = static_cast<float>(xorshift(d.random)) / 4294967296.0f;
                v.offset_target = (2.0f * r - 1.0f) * s.dbl_rand;
            }
        }
        d.silence = 0;
    }
    // Only the target is cleared; the offset itself glides back to 0 in voice_signal.
    if (s.dbl_rand <= 0.0f)
        for (DoublerVoiceState& v : d.voices) v.offset_target = 0.0f;

    if (!(s.dbl_lc == d.lc && s.dbl_hc == d.hc)) {
        const float low = one_pole_coeff(fs, s.dbl_lc, 1.0f), high = one_pole_coeff(fs, s.dbl_hc, 1.0f);
        for (DoublerVoiceState& v : d.voices) {
            v.low_cut.a = low;
            v.high_cut.a = high;
        }
        d.lc = s.dbl_lc;
        d.hc = s.dbl_hc;
    }
    // Pushed once per sample, before the loop, so that all voices read the same input history.
    delay_ring_push(d.input, x);

    StereoSample direct{}, room{};
    std::size_t placed = 0;
    float energy = 0.0f;
    for (std::size_t k = 0; k < DOUBLER_VOICES; ++k) {
        const DblVoice& voice = d.block_voices[k];
        if (!voice.on) continue;
        DoublerVoiceState& st = d.voices[k];
        const float v = voice_signal(d, st, voice, s);
        if (s.dbl_room != 0) {
            voice_placement_update(st.placement, s.dbl_room, s.dbl_room_m, voice.pan, voice.front, voice.z);
            const StereoSample y = placement_tick(st.placement, st.panner, v, s.dbl_3d);
            room.left += y.left;
            room.right += y.right;
            ++placed;
            energy += st.placement.energy;
        } else if (voice.behind > 0.501f || s.dbl_3d) {
            const StereoSample y = voice_panner_tick(st.panner, v, voice.pan, voice.behind, s.dbl_3d, 0.0f);
            direct.left += y.left;
            direct.right += y.right;
        } else {
            // Constant-power pan: -1 puts everything on the left, 0 gives both sides about 0.707.
            const float theta = (std::clamp(voice.pan, -1.0f, 1.0f) + 1.0f) * (PI_F / 4.0f);
            direct.left += std::cos(theta) * v;
            direct.right += std::sin(theta) * v;
        }
    }
    StereoSample out = direct;
    if (placed > 0) {
        // Evens out the room's level against the energy its placements report: 2 voices with a
        // total of 0.5 give sqrt(4) = 2. A near-zero total takes 1 instead of dividing by it.
        const float g =
            energy <= 1e-9f ? 1.0f : std::clamp(std::sqrt(static_cast<float>(placed) / energy), 0.5f, 6.0f);
        out.left += g * room.left;
        out.right += g * room.right;
    }
    const std::size_t low = sections_of(s.dbl_lc_slope), high = sections_of(s.dbl_hc_slope);
    out.left = run_cascade(d.high_cascade[0], high, run_cascade(d.low_cascade[0], low, out.left));
    out.right = run_cascade(d.high_cascade[1], high, run_cascade(d.low_cascade[1], low, out.right));
    return out;
}

}  // namespace

DoublerState doubler_new(float rate) {
    DoublerState d;
    d.rate = rate;
    d.input = delay_ring_new(saturating_cast<std::size_t>(std::floor(INPUT_RING_S * rate)));
    for (DoublerVoiceState& v : d.voices) {
        v.second = delay_ring_new(saturating_cast<std::size_t>(std::floor(SECOND_RING_S * rate)));
        v.panner = voice_panner_new(rate);
        v.placement = placement_new(rate);
    }
    doubler_reset(d);
    return d;
}

// Keeps `rate` and `block_voices`, so a reset in the middle of a block carries on with that
// block's voices. The random sequence starts over from its seed.
void doubler_reset(DoublerState& d) noexcept {
    delay_ring_clear(d.input);
    for (std::size_t k = 0; k < DOUBLER_VOICES; ++k) {
        clear_voice(d.voices[k], k);
        voice_panner_reset(d.voices[k].panner);
    }
    d.lc = d.hc = NOT_YET;
    for (auto* cascade : {&d.low_cascade, &d.high_cascade})
        for (auto& channel : *cascade) channel.fill(Biquad{PASS_THROUGH_COEFFS});
    d.lc_slope = d.hc_slope = UNDESIGNED_SLOPE;
    d.lc_reso = d.hc_reso = -1.0f;
    d.silence = 0;
    d.env = 0.0f;
    d.random = RANDOM_SEED;
}

// Works on a copy, since motion overwrites pan, front, height and depth, and the next block must
// start again from the settings' own positions.
void doubler_block(DoublerState& d, const Settings& s, double beats) noexcept {
    d.block_voices = s.dbl_voices;
    if (s.dbl_motion == 0) return;
    std::uint64_t count = 0;
    for (const DblVoice& v : s.dbl_voices) count += v.on ? 1 : 0;
    // Keeps the count passed to voice_motion at 1 or more even with every voice off.
    count = std::max<std::uint64_t>(count, 1);
    std::uint64_t rank = 0;
    for (DblVoice& v : d.block_voices) {
        const StagePosition p = voice_motion(s.dbl_motion, beats, s.dbl_motion_rate, s.dbl_motion_size, rank,
                                             count, v.pan, v.front, v.z);
        // Advances after use and only for enabled voices, so these are numbered without gaps: on,
        // off, on gives ranks 0, 1, 1 with a count of 2.
        rank += v.on ? 1 : 0;
        v.pan = p.x;
        v.front = p.y;
        v.z = p.z;
        // A voice pushed all the way back keeps its depth.
        if (!(v.front <= -1.0f && v.behind >= 1.0f)) v.behind = std::clamp(0.5f - 0.5f * v.front, 0.0f, 1.0f);
    }
}

StereoSample doubler_tick(DoublerState& d, const Settings& s, float x, float& peak) noexcept {
    if (doubler_quiet(s)) return {};
    // A non-finite sample would sit in the input ring for a quarter second.
    if (!std::isfinite(x)) x = 0.0f;
    StereoSample y = doubler_sum(d, s, x);
    // The filters and rings feed on their own past, so one bad value could persist; the whole
    // state is dropped and this sample is silent.
    if (!std::isfinite(y.left) || !std::isfinite(y.right)) {
        doubler_reset(d);
        return {};
    }
    const float g = s.doubler * s.dbl_sec;
    y.left *= g;
    y.right *= g;
    // Measured after the level is applied, and only ever raised here; lowering it is up to the
    // caller.
    peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
    return y;
}

}  // namespace keld
