// Short-delay effects of the rack: comb filter, Haas, dual delay, phase distortion.

#include <algorithm>
#include <cmath>

#include "keld/stages/rack/rack_divisions.h"
#include "keld/stages/rack/rack_fx.h"

namespace keld::rack_fx {

// A tuned feedback delay: the ring is read one period of the wanted pitch back, so 200 Hz at 48
// kHz means 240 samples. The return value is the delayed signal without the dry input.
StereoSample comb_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& FREQ = rack_knob("Comb Filter", "Freq");
    constexpr const RackKnob& FEEDBACK = rack_knob("Comb Filter", "Feedback");
    constexpr const RackKnob& STEREO = rack_knob("Comb Filter", "Stereo");
    const float n = s.rate;
    const float f0 = rack_knob_value(FREQ, k.a);
    const float fb = rack_knob_value(FEEDBACK, k.b);
    const auto one = [&](DelayRing& ring, float& damp, float delay, float in) {
        // Tunings above n / 2 all end up on this 2-sample floor.
        const float t = delay_read_cubic(ring, std::max(delay, 2.0f));
        // The two weights add up to 1, so damping dulls the feedback without changing its level at
        // DC. At k.c = 0 the read passes straight through; at 1 it is 0.9 old and 0.1 new.
        damp = damp * 0.9f * k.c + (1.0f - 0.9f * k.c) * t;
        delay_ring_push(ring, damp * fb + in);
        return t;
    };
    // Semitones to a frequency ratio: 12 doubles the right channel's pitch.
    const float right_f0 = f0 * std::exp2(rack_knob_value(STEREO, k.d) / 12.0f);
    return {one(s.ring_l, s.mem.fb[0], n / f0, x.left), one(s.ring_r, s.mem.fb[1], n / right_f0, x.right)};
}

StereoSample haas(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& DELAY = rack_knob("Haas", "Delay");
    constexpr const RackKnob& SIDE = rack_knob("Haas", "Side");
    constexpr const RackKnob& SIDE_LEVEL = rack_knob("Haas", "Side Level");
    constexpr const RackKnob& PAN = rack_knob("Haas", "Pan");
    const float n = s.rate;
    // The cutoff runs from 1500 Hz at k.c = 0 to 18 kHz at 1.
    design_lp(s.mem, n, k.c, 1500.0f * std::pow(12.0f, k.c));
    const float mono = (x.left + x.right) * 0.5f;
    const float t = delay_read_cubic(s.ring_l, std::max(rack_knob_value(DELAY, k.a) * n, 1.0f));
    // The feedback takes t before the low-pass, so repeats do not get darker on each pass. One
    // ring is enough because the delayed signal is mono.
    delay_ring_push(s.ring_l, knob_bipolar(k.f) * t * 0.6f + mono);
    float lp = one_pole_process(s.mem.lp[0], t);
    const float side_db = rack_knob_value(SIDE_LEVEL, k.d);
    if (side_db != 0.0f) lp *= db_gain(side_db);
    const float p = rack_knob_value(PAN, k.e);
    const bool delayed_left = rack_knob_choice(SIDE, k.b) == 0;
    // Pan lowers the far side and leaves the near one at full level: p = 0.5 gives 0.5 on the left
    // and 1 on the right.
    return {(1.0f - std::max(p, 0.0f)) * (delayed_left ? lp : mono),
            (1.0f + std::min(p, 0.0f)) * (delayed_left ? mono : lp)};
}

StereoSample dual_delay(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    const float n = s.rate;
    // Beats times seconds per beat times rate: one beat of 0.5 s at 48 kHz is 24000 samples. The
    // cap holds slow tempos to 2.5 s.
    const float dl = std::min(division_beats(k.a).beats * t.spb * n, 2.5f * n);
    const float dr = std::min(division_beats(k.b).beats * t.spb * n, 2.5f * n);
    // Both rings are read before either is written, since each side's feedback may need the other
    // side's sample.
    const float tl = delay_read_cubic(s.ring_l, dl);
    const float tr = delay_read_cubic(s.ring_r, dr);
    const float cross = knob_bipolar(k.e);
    const float fb = 0.9f * k.c;
    float fb_l, fb_r, in_l = x.left, in_r = x.right;
    if (cross >= 0.0f) {
        // Towards ping-pong: each side's feedback takes more of the other side.
        fb_l = tl + (tr - tl) * cross;
        fb_r = tr + (tl - tr) * cross;
    } else {
        // Towards mono: both the feedback and the input narrow to their mid.
        const float mid = (x.left + x.right) * 0.5f;
        const float avg = (tl + tr) * 0.5f;
        // cross is negative here, so subtracting moves towards the average: at -1 the result is
        // exactly avg.
        fb_l = tl - (avg - tl) * cross;
        fb_r = tr - (avg - tr) * cross;
        in_l = x.left - (mid - x.left) * cross;
        in_r = x.right - (mid - x.right) * cross;
    }
    delay_ring_push(s.ring_l, in_l + fb_l * fb);
    delay_ring_push(s.ring_r, in_r + fb_r * fb);
    return {tl + x.left, tr + x.right};
}

StereoSample phase_distortion(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    constexpr const RackKnob& DRIVE = rack_knob("Phase Distortion", "Drive");
    const float n = s.rate;
    // The cutoff runs from 800 Hz at k.b = 0 to 16 kHz at 1.
    design_lp(s.mem, n, k.b, 800.0f * std::pow(20.0f, k.b));
    const float drive_db = rack_knob_value(DRIVE, k.d);
    const float g = drive_db == 0.0f ? 1.0f : db_gain(drive_db);
    const auto one = [&](DelayRing& ring, OnePole& lp, float in) {
        delay_ring_push(ring, in);
        // The input's own level sets how far back the read goes, which bends the waveform in time.
        // The tanh is mapped to 0 .. 1 and scaled to at most 4 ms: silence with k.c = 0.5 and k.a
        // = 1 at 48 kHz reads 97 samples back.
        const float d = (std::tanh(in * g + k.c - 0.5f) * 0.5f + 0.5f) * k.a * 0.004f * n + 1.0f;
        return one_pole_process(lp, delay_read_cubic(ring, d));
    };
    return {one(s.ring_l, s.mem.lp[0], x.left), one(s.ring_r, s.mem.lp[1], x.right)};
}

}  // namespace keld::rack_fx
