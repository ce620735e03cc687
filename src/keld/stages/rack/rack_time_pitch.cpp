// Time and pitch effects of the rack: freq shifter, reverser, tape stop, resonator, pitch
// shifter, stutter.

#include <algorithm>
#include <cmath>

#include "keld/stages/rack/rack_divisions.h"
#include "keld/stages/rack/rack_fx.h"

namespace keld::rack_fx {

namespace {

// All-pass coefficients of the two Hilbert cascades (in-phase, quadrature).
constexpr std::array<std::array<float, 4>, 2> HILBERT{{
    {0.479400903f, 0.876218498f, 0.976597548f, 0.997499228f},
    {0.161758468f, 0.733028889f, 0.945349634f, 0.990599155f},
}};

// One cascade: sections y[n] = c (x[n] + y[n-2]) - x[n-2]; each state holds x1, x2, y1, y2.
float hilbert_cascade(std::array<float, 4>* states, const std::array<float, 4>& coefs, float x) noexcept {
    for (std::size_t i = 0; i < 4; ++i) {
        std::array<float, 4>& st = states[i];
        // Computed before the shifts below, which overwrite the two-sample-old values it needs.
        // Within the shifts the older entry moves first for the same reason.
        const float y = coefs[i] * (x + st[3]) - st[1];
        st[1] = st[0];
        st[0] = x;
        st[3] = st[2];
        st[2] = y;
        x = y;
    }
    return x;
}

}  // namespace

// Shifts all frequencies by the same number of Hz: two all-pass cascades split the signal into a
// pair 90 degrees apart, and mixing the pair with the cosine and sine of a running phase keeps a
// single sideband.
StereoSample freq_shifter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& SHIFT = rack_knob("Freq Shifter", "Shift");
    const float n = s.rate;
    const float shift_l = rack_knob_value(SHIFT, k.a);
    // k.c turns the right channel's shift around: equal to the left at 0, no shift at 0.5,
    // opposite at 1.
    const std::array<float, 2> shift{shift_l, shift_l * (1.0f - 2.0f * k.c)};
    const float echo = knob_bipolar(k.f);
    const std::array<float, 2> in{x.left, x.right};
    std::array<DelayRing*, 2> rings{&s.ring_l, &s.ring_r};
    std::array<float, 2> out{};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        float& phase = s.mem.phase[ch];
        // fmod keeps the sign, so a downward shift can leave a negative phase; the next line
        // brings it back into range.
        phase = std::fmod(phase + shift[ch] / n, 1.0f);
        if (phase < 0.0f) phase += 1.0f;
        const float fb =
            std::fabs(echo) > 0.005f
                ? std::copysign(delay_read_cubic(*rings[ch], std::max(std::fabs(echo) * 0.3f * n, 1.0f)),
                                echo)
                : s.mem.fb[ch];
        const float u = fb * k.b * 0.8f + in[ch];
        // The pair is 90 degrees apart only with the first cascade one sample late.
        const float i_now = hilbert_cascade(&s.mem.hilbert[ch][0], HILBERT[0], u);
        // The second cascade uses states 4 to 7 of the channel, the first one 0 to 3; the ranges
        // must not overlap.
        const float q = hilbert_cascade(&s.mem.hilbert[ch][4], HILBERT[1], u);
        const float i_out = s.mem.in_phase_late[ch];
        s.mem.in_phase_late[ch] = i_now;
        // With this pair the quadrature path leads: adding it moves a positive shift up.
        const float y = std::cos(TWO_PI * phase) * i_out + std::sin(TWO_PI * phase) * q;
        // The ring is filled even while the echo is off, so turning the echo up finds recent
        // signal. The same holds for s.mem.fb, which serves when the echo is near zero.
        delay_ring_push(*rings[ch], y);
        s.mem.fb[ch] = y;
        out[ch] = y;
    }
    return {out[0], out[1]};
}

// Plays the recent past backwards in segments. While the write position moves forwards, the read
// position moves backwards from the point where the segment began, and a fade at both ends hides
// the jump to the next one.
StereoSample reverser(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    const float n = s.rate;
    const float beats = REVERSER_DIVISION[nearest_division(REVERSER_DIVISION, k.a)].beats;
    const float seg = std::min(t.spb * beats * n, 2.4f * n);
    const float fb = 0.7f * knob_bipolar(k.f);
    const std::array<float, 2> in{x.left, x.right};
    std::array<float, 2> out{};
    RackMemory& m = s.mem;
    for (std::size_t ch = 0; ch < 2; ++ch) {
        std::vector<float>& buf = s.work[ch];
        const std::size_t size = buf.size();
        std::size_t& w = m.rev_write[ch];
        std::size_t& count = m.rev_count[ch];
        buf[w] = in[ch] + fb * m.fb[ch];
        // Length and anchor are taken at the start of a segment and then held, so a knob or tempo
        // change waits for the next segment and does not tear the current one.
        if (count == 0) {
            // The segment stays within [64, size / 2 - 2] samples.
            m.rev_length[ch] =
                static_cast<std::size_t>(std::clamp(seg, 64.0f, static_cast<float>(size / 2 - 2)));
            m.rev_anchor[ch] = w;
        }
        // Adding size first keeps the unsigned subtraction from wrapping. With the anchor at 1000
        // and count at 300 this reads 700 while writing at 1300: the gap is twice count, which is
        // why the length stays below half the buffer, or the read would meet fresh samples.
        const std::size_t read = (m.rev_anchor[ch] + size - count) % size;
        const float r = static_cast<float>(count) / static_cast<float>(m.rev_length[ch]);
        // r runs from 0 to 1 over the segment, and the smaller of r and 1 - r is the distance to
        // the nearer end. The fade takes 2 % of the segment at each end for k.b = 0 and half of it
        // for k.b = 1, shaped as a quarter sine.
        const float g = std::sin(std::min(std::min(r, 1.0f - r) / (0.48f * k.b + 0.02f), 1.0f) * PI / 2.0f);
        out[ch] = g * buf[read];
        if (++count >= m.rev_length[ch]) count = 0;
        w = (w + 1) % size;
        // Only the fed-back copy is clamped; the output has already been taken.
        m.fb[ch] = std::clamp(out[ch], -2.0f, 2.0f);
    }
    return {out[0], out[1]};
}

// The ring always records at normal speed. Slowing down is done by letting the read position fall
// behind, so tape_speed, tape_lag and tape_fade together describe where playback stands between
// calls.
StereoSample tape_stop(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& STOP_TIME = rack_knob("Tape Stop", "Stop Time");
    constexpr const RackKnob& START_TIME = rack_knob("Tape Stop", "Start Time");
    constexpr const RackKnob& STOP = rack_knob("Tape Stop", "STOP");
    const float n = s.rate;
    RackMemory& m = s.mem;
    const bool stopping = rack_knob_choice(STOP, k.c) == 1;
    if (stopping) {
        // The speed falls in equal steps and reaches 0 after the stop time: 1 s at 48 kHz takes
        // 48000 calls. The start ramp below works the same way upwards.
        m.tape_speed = std::max(m.tape_speed - 1.0f / (rack_knob_value(STOP_TIME, k.a) * n), 0.0f);
    } else {
        m.tape_speed = std::min(m.tape_speed + 1.0f / (rack_knob_value(START_TIME, k.b) * n), 1.0f);
    }
    // The exponent bends the ramp without moving its ends, as 0 and 1 keep their values under a
    // positive power. A bipolar value of 0 gives exponent 1, a straight ramp.
    const float rate = std::pow(m.tape_speed, std::pow(3.0f, knob_bipolar(k.d)));
    // Reading at less than full rate loses 1 - rate samples per call, so half speed for 1000 calls
    // adds 500 samples of lag. The cap bounds the distance at 2.4 s.
    m.tape_lag = std::min(m.tape_lag + 1.0f - rate, 2.4f * n);
    const float fade_step = 1.0f / (0.01f * n);
    if (!stopping && m.tape_speed >= 1.0f && m.tape_lag > 0.0f) {
        // Back at speed but still behind: fade out, then jump to real time and fade in.
        m.tape_fade -= fade_step;
        // The lag is dropped once the fade has reached silence, so the jump is not heard. With the
        // lag at 0, the other branch raises the fade on later calls.
        if (m.tape_fade <= 0.0f) m.tape_lag = 0.0f;
    } else if (m.tape_lag == 0.0f && m.tape_fade < 1.0f) {
        m.tape_fade = std::min(m.tape_fade + fade_step, 1.0f);
    }
    delay_ring_push(s.ring_l, x.left);
    delay_ring_push(s.ring_r, x.right);
    // In real time the input returns untouched, without interpolation or DC filter. The pushes
    // come before this exit so the rings hold history when a stop begins.
    if (m.tape_lag == 0.0f && m.tape_fade >= 1.0f) return x;
    // The level drops with the speed, slowly at first: at a tenth of the speed it is still about
    // 0.5.
    const float g = std::pow(m.tape_speed, 0.3f) * std::max(m.tape_fade, 0.0f);
    // The glide to a stop sweeps the voice down through the sub-audio band.
    return block_dc(s, {delay_read_cubic(s.ring_l, m.tape_lag + 1.0f) * g,
                        delay_read_cubic(s.ring_r, m.tape_lag + 1.0f) * g});
}

StereoSample resonator(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& NOTE = rack_knob("Resonator", "Note");
    constexpr const RackKnob& STEREO = rack_knob("Resonator", "Stereo");
    const float n = s.rate;
    // Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz.
    const float f0 = 440.0f * std::exp2((rack_knob_value(NOTE, k.a) - 69.0f) / 12.0f);
    const float fb = 0.495f * k.b + 0.5f;
    // bright and keep always add up to 1, so the loop filter has unit gain at DC and k.c changes
    // the tone without changing the feedback set by fb, which runs from 0.5 to 0.995.
    const float bright = 0.8f * k.c + 0.2f;
    const float keep = 0.8f - 0.8f * k.c;
    const float harmonic = knob_bipolar(k.f);
    // The second resonance sits a fifth above the note for the upper half of the knob and an
    // octave below it for the rest.
    const float ratio = k.f > 0.5f ? 1.5f : 0.5f;
    const auto one = [&](std::size_t ch, DelayRing& ring, float f, float in) {
        const float t = delay_read_cubic(ring, n / f);
        float& mem = s.mem.env[ch];
        mem = mem * keep + bright * t;
        delay_ring_push(ring, mem * fb + 0.3f * in);
        float out = t;
        if (std::fabs(harmonic) > 0.01f) {
            // The second resonance has its own ring and its own filter memory, s.mem.fb, while the
            // main one uses s.mem.env. The cap limits the read to 75 ms, reached once ratio * f
            // falls below about 13.3 Hz.
            const float t2 = delay_read_cubic(s.comb2[ch], std::min(n / (ratio * f), 0.075f * n));
            float& m2 = s.mem.fb[ch];
            m2 = m2 * keep + bright * t2;
            delay_ring_push(s.comb2[ch], 0.3f * in + m2 * fb);
            out += t2 * std::fabs(harmonic);
        }
        return out;
    };
    return {one(0, s.ring_l, f0, x.left),
            one(1, s.ring_r, f0 * std::exp2(rack_knob_value(STEREO, k.d) / 12.0f), x.right)};
}

StereoSample pitch_shifter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& SEMITONES = rack_knob("Pitch Shifter", "Semitones");
    constexpr const RackKnob& FINE = rack_knob("Pitch Shifter", "Fine");
    constexpr const RackKnob& WINDOW = rack_knob("Pitch Shifter", "Window");
    const float n = s.rate;
    const float w = rack_knob_value(WINDOW, k.d);
    // Changing the window clears the shift lines, so it happens just when the knob has moved by
    // more than the tolerance. window_factor remembers the value in force.
    if (std::fabs(w - s.mem.window_factor) > 0.01f) {
        for (std::size_t ch = 0; ch < 2; ++ch) {
            pitch_shift_line_clear(s.shift[ch]);
            s.shift[ch].window = static_cast<float>(SHIFT_WINDOW_MS[ch] / 1000.0) * w * n;
        }
        s.mem.window_factor = w;
    }
    const float semis = rack_knob_value(SEMITONES, k.a) + rack_knob_value(FINE, k.b) / 100.0f;
    // k.c detunes the channels in opposite directions, a quarter semitone each at 1, which puts
    // them 50 cents apart.
    const std::array<float, 2> ratio{std::exp2((semis + 0.25f * k.c) / 12.0f),
                                     std::exp2((semis - 0.25f * k.c) / 12.0f)};
    const float fb = 0.7f * knob_bipolar(k.f);
    const std::array<float, 2> in{x.left, x.right};
    std::array<DelayRing*, 2> rings{&s.ring_l, &s.ring_r};
    std::array<float, 2> out{};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        // The feedback comes from a fixed 60 ms back, 2880 samples at 48 kHz. Near the knob's
        // centre the read is skipped.
        const float feedback = std::fabs(fb) > 0.005f ? fb * delay_read_cubic(*rings[ch], 0.06f * n) : 0.0f;
        const float y = pitch_shift_tick(s.shift[ch], in[ch] + feedback, ratio[ch]);
        // The clamp bounds the signal that goes round the feedback loop; the output keeps the full
        // y.
        delay_ring_push(*rings[ch], std::clamp(y, -2.0f, 2.0f));
        out[ch] = y;
    }
    return {out[0], out[1]};
}

StereoSample stutter(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    const float n = s.rate;
    RackMemory& m = s.mem;
    // While the switch is off the input passes through and fills the rings. Once it is on, nothing
    // more is pushed, so the rings stay frozen and the delays below count back from the moment of
    // the switch.
    if (k.c <= 0.5f) {
        m.holding = false;
        delay_ring_push(s.ring_l, x.left);
        delay_ring_push(s.ring_r, x.right);
        return x;
    }
    if (!m.holding) {
        m.holding = true;
        m.stutter_n = 0.0;
    }
    m.stutter_n += 1.0;
    // The loop length is held between 256 samples and 2 s.
    const double seg = std::min(std::max(static_cast<double>(division_beats(k.a).beats * t.spb * n), 256.0),
                                2.0 * static_cast<double>(n));
    const double pos = std::fmod(m.stutter_n, seg);
    const double repeat = std::floor(m.stutter_n / seg);
    // The pitch moves by up to 3 semitones per repeat: after 4 repeats at a bipolar value of 1 it
    // is 12 semitones up, a ratio of 2. Counting stops at 24 repeats to bound the ratio.
    const auto pitch = static_cast<float>(std::exp2(std::min(repeat, 24.0) * 3.0 * knob_bipolar(k.d) / 12.0));
    // The first pass keeps full level. At k.b = 1 the later ones drop to 0.4, 0.16 and so on.
    const auto decay = static_cast<float>(std::pow(1.0 - 0.6 * k.b, repeat));
    const auto segf = static_cast<float>(seg), posf = static_cast<float>(pos);
    // The delay shrinks as pos grows, so the frozen audio plays forwards: with a segment of 1000,
    // pitch 1 and pos 300 it reads 700 back. A higher pitch gets to the end early and then stays 1
    // sample back.
    const float d = std::min(segf - std::min(pitch * posf, segf - 1.0f), 2.5f * n);
    // 3 ms ramps at both ends of a repeat hide the jump back to the loop start.
    const float fade = std::min(std::min(segf - posf, posf) / (0.003f * n), 1.0f);
    const float g = decay * fade;
    return {delay_read_cubic(s.ring_l, d) * g, delay_read_cubic(s.ring_r, d) * g};
}

}  // namespace keld::rack_fx
