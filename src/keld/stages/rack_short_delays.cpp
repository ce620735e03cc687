// Short-delay effects of the rack: comb filter, Haas, dual delay, phase distortion.

#include <algorithm>
#include <cmath>

#include "keld/stages/rack_divisions.h"
#include "keld/stages/rack_fx.h"

namespace keld::rack_fx {

StereoSample comb_filter(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    const float f0 = 50.0f * std::pow(100.0f, k.a);
    const float fb = 0.95f * (2.0f * k.b - 1.0f);
    const auto one = [&](DelayRing& ring, float& damp, float delay, float in) {
        const float t = delay_read_cubic(ring, std::max(delay, 2.0f));
        damp = damp * 0.9f * k.c + (1.0f - 0.9f * k.c) * t;
        delay_ring_push(ring, damp * fb + in);
        return t;
    };
    const float right_f0 = f0 * std::exp2(bipolar(k.d) / 12.0f);
    return {one(s.ring_l, s.mem.fb[0], n / f0, x.left), one(s.ring_r, s.mem.fb[1], n / right_f0, x.right)};
}

StereoSample haas(RackSlotState& s, const Knobs& k, StereoSample x) noexcept {
    const float n = s.rate;
    design_lp(s.mem, n, k.c, 1500.0f * std::pow(12.0f, k.c));
    const float mono = (x.left + x.right) * 0.5f;
    const float t = delay_read_cubic(s.ring_l, std::max(0.04f * k.a * n, 1.0f));
    delay_ring_push(s.ring_l, bipolar(k.f) * t * 0.6f + mono);
    float lp = one_pole_process(s.mem.lp[0], t);
    const float sd = bipolar(k.d);
    if (sd != 0.0f) lp *= db_gain(12.0f * sd);
    const float p = bipolar(k.e);
    const bool delayed_left = k.b < 0.5f;
    return {(1.0f - std::max(p, 0.0f)) * (delayed_left ? lp : mono),
            (1.0f + std::min(p, 0.0f)) * (delayed_left ? mono : lp)};
}

StereoSample dual_delay(RackSlotState& s, const Knobs& k, const Clock& t, StereoSample x) noexcept {
    const float n = s.rate;
    const float dl = std::min(division_beats(k.a).beats * t.spb * n, 2.5f * n);
    const float dr = std::min(division_beats(k.b).beats * t.spb * n, 2.5f * n);
    const float tl = delay_read_cubic(s.ring_l, dl);
    const float tr = delay_read_cubic(s.ring_r, dr);
    const float cross = bipolar(k.e);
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
    const float n = s.rate;
    design_lp(s.mem, n, k.b, 800.0f * std::pow(20.0f, k.b));
    const float sd = bipolar(k.d);
    const float g = sd == 0.0f ? 1.0f : db_gain(12.0f * sd);
    const auto one = [&](DelayRing& ring, OnePole& lp, float in) {
        delay_ring_push(ring, in);
        const float d = (std::tanh(in * g + k.c - 0.5f) * 0.5f + 0.5f) * k.a * 0.004f * n + 1.0f;
        return one_pole_process(lp, delay_read_cubic(ring, d));
    };
    return {one(s.ring_l, s.mem.lp[0], x.left), one(s.ring_r, s.mem.lp[1], x.right)};
}

}  // namespace keld::rack_fx
