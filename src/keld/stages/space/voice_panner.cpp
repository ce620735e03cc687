/*
 * Places a mono voice in the stereo field: a tilt shelf, tone filters for depth, then either a
 * constant-power pan or a two-ear model whose far ear is delayed and dulled. The tick runs the
 * design step when pan, depth or mode has moved, and the design records the values it was made
 * for. Only the two-ear mode uses the delay ring.
 */
#include "keld/stages/space/voice_panner.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"

namespace keld {
namespace {

constexpr float MAX_INTERAURAL_S = 0.00063f;  // 0.63 ms at the side
constexpr float PRESENCE_HZ = 3800.0f;
constexpr float PANNER_BODY_HZ = 1100.0f;
constexpr float TOP_HZ = 5000.0f;
constexpr float SHADOW_HZ = 1600.0f;
constexpr float TILT_HZ = 7000.0f;

BiquadCoeffs bell(float rate, float freq, float q, float gain_db) noexcept {
    return design_biquad(
        rate, Band{.kind = BAND_BELL, .freq = std::min(0.45f * rate, freq), .gain = gain_db, .q = q});
}

}  // namespace

VoicePanner voice_panner_new(float rate) {
    VoicePanner p;
    p.ring = delay_ring_new(saturating_cast<std::size_t>(std::floor(0.002f * rate)) + 8);
    p.rate = rate;
    return p;
}

// The ring is moved out and back so that its storage survives the assignment, which puts
// everything else but the rate back to defaults.
void voice_panner_reset(VoicePanner& v) noexcept {
    const float rate = v.rate;
    DelayRing ring = std::move(v.ring);
    delay_ring_clear(ring);
    v = VoicePanner{.ring = std::move(ring), .rate = rate};
}

void voice_panner_design(VoicePanner& v, float pan, float depth, bool three_d) noexcept {
    const float rate = v.rate;
    if (three_d) {
        const float p = std::clamp(pan, -1.0f, 1.0f);
        // At centre pan this runs from 1 at depth 0 to -1 at depth 1, and it shrinks to 0 towards
        // either side. Its sign selects either the presence lift or the body lift with top cut.
        const float front = (1.0f - 2.0f * std::clamp(depth, 0.0f, 1.0f)) * std::cos(PI_F / 2.0f * p);
        const float side = std::sin(PI_F / 2.0f * p);
        v.presence.c = bell(rate, PRESENCE_HZ, 1.0f, 2.5f * std::max(front, 0.0f));
        v.body.c = bell(rate, PANNER_BODY_HZ, 0.9f, 3.5f * std::max(-front, 0.0f));
        v.top.c = high_shelf_coeffs(rate, TOP_HZ, -9.0f * std::max(-front, 0.0f));
        v.head_shadow.c = high_shelf_coeffs(rate, SHADOW_HZ, -10.0f * std::fabs(side));
        v.interaural_delay = std::fabs(side) * MAX_INTERAURAL_S * rate;
        // A |p| of 0 gives 45 degrees and both gains 1; 1 gives 90 degrees, so far 0 and near
        // 1.41. The tick decides from the sign of pan which side is near.
        const float theta = (std::fabs(p) + 1.0f) * PI_F / 4.0f;
        v.far_gain = SQRT2_F * std::cos(theta);
        v.near_gain = SQRT2_F * std::sin(theta);
        v.placement_active = 1;
    } else {
        v.presence = Biquad{.c = PASS_THROUGH_COEFFS};
        // Depth up to 0.5 gives 0 and the filters are skipped; 0.75 gives 0.5, so +1 dB body and
        // -2 dB top.
        const float e = std::clamp(2.0f * depth - 1.0f, 0.0f, 1.0f);
        v.body.c = bell(rate, PANNER_BODY_HZ, 0.9f, 2.0f * e);
        v.top.c = high_shelf_coeffs(rate, TOP_HZ, -4.0f * e);
        v.placement_active = e > 0.001f ? 1 : 0;
    }
    v.last_pan = pan;
    v.last_depth = depth;
    v.last_3d = three_d;
}

StereoSample voice_panner_tick(VoicePanner& v, float x, float pan, float depth, bool three_d,
                               float tilt) noexcept {
    // Compared with the last designed values, not the previous sample's, so a slow drift still
    // adds up to a redesign.
    if (std::fabs(pan - v.last_pan) > 0.002f || std::fabs(depth - v.last_depth) > 0.002f ||
        three_d != v.last_3d) {
        voice_panner_design(v, pan, depth, three_d);
    }

    const float t = std::clamp(tilt, -1.0f, 1.0f);
    bool run_tilt = std::fabs(v.last_tilt) > 0.005f;
    if (std::fabs(t - v.last_tilt) > 0.005f) {
        v.tilt.c = high_shelf_coeffs(v.rate, TILT_HZ, t >= 0.0f ? 5.0f * t : 7.0f * t);
        v.last_tilt = t;
        run_tilt = std::fabs(t) > 0.005f;
    }
    if (run_tilt) x = biquad_process(v.tilt, x);

    if (v.placement_active == 1) {
        x = biquad_process(v.presence, x);
        x = biquad_process(v.body, x);
        x = biquad_process(v.top, x);
    }

    if (!three_d) {
        // The gains follow the pan, which mostly stands still: worked out when it moves.
        if (!(pan == v.gains_pan)) {
            // The gains have no dead band, unlike the filters; pan 0 gives 0.707 on both sides.
            const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * PI_F / 4.0f;
            v.gains_pan = pan;
            v.pan_gains = {std::cos(theta), std::sin(theta)};
        }
        return {v.pan_gains.left * x, v.pan_gains.right * x};
    }
    delay_ring_push(v.ring, x);
    // Both ears read from a base of 1 sample, so interaural_delay alone separates them in time, by
    // up to about 30 samples at 48 kHz.
    const float direct = delay_read_cubic(v.ring, 1.0f);
    const float far = biquad_process(v.head_shadow, delay_read_cubic(v.ring, 1.0f + v.interaural_delay)) *
                      v.far_gain * SQRT1_2_F;
    const float near = direct * SQRT1_2_F * v.near_gain;
    return pan >= 0.0f ? StereoSample{far, near} : StereoSample{near, far};
}

}  // namespace keld
