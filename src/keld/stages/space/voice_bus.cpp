/*
 * Shapes a stereo pair in a fixed order: tone shelf, body bell, early reflections, then a
 * compressor with make-up gain. The tick designs the filters itself when tone or distance differs
 * from the values they were last designed for, so a caller just passes the current settings. The
 * rings hold the signal after both filters, and the compressor measures the pair with the
 * reflections added. Left and right share one gain, which keeps their balance.
 */
#include "keld/stages/space/voice_bus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/dsp/dsp_constants.h"
#include "keld/dsp/float_convert.h"
#include "keld/dsp/gain.h"

namespace keld {
namespace {

constexpr float RING_S = 0.03f;
constexpr float REFLECTION_HZ = 5000.0f;
constexpr float BODY_HZ = 3000.0f;
constexpr float ATTACK_S = 0.008f;
constexpr float RELEASE_S = 0.16f;

// Early reflections: delay in ms and gain, read from the named ring.
struct EarlyReflection {
    bool from_left;
    float ms;
    float gain;
};
// The longest tap, 26.3 ms, has to stay inside the 30 ms ring. The two sets differ in times and
// start from opposite rings, so equal inputs still give different echoes left and right.
constexpr std::array<EarlyReflection, 4> REFLECTIONS_A{
    {{true, 7.1f, 0.55f}, {false, 11.9f, 0.42f}, {true, 17.3f, 0.33f}, {false, 23.9f, 0.24f}}};
constexpr std::array<EarlyReflection, 4> REFLECTIONS_B{
    {{false, 8.3f, 0.52f}, {true, 13.1f, 0.40f}, {false, 19.7f, 0.30f}, {true, 26.3f, 0.22f}}};

float reflections(const VoiceBus& bus, const std::array<EarlyReflection, 4>& taps, float per_ms) noexcept {
    float sum = 0.0f;
    for (const auto& t : taps)
        sum += t.gain * delay_read_cubic(t.from_left ? bus.ring_l : bus.ring_r, t.ms * per_ms);
    return sum;
}

}  // namespace

VoiceBus voice_bus_new(float rate) {
    const auto ring = saturating_cast<std::size_t>(std::floor(RING_S * rate)) + 8;
    const float refl = std::exp(-TWO_PI_F * std::min(0.49f * rate, REFLECTION_HZ) / rate);
    return VoiceBus{
        .ring_l = delay_ring_new(ring),
        .ring_r = delay_ring_new(ring),
        .refl_l = {.a = refl},
        .refl_r = {.a = refl},
        .rate = rate,
        .attack = time_constant_step(ATTACK_S, rate),
        .release = time_constant_step(RELEASE_S, rate),
    };
}

// A default Biquad loses its coefficients as well as its state, so the NaN markers have to be set
// with it to force a new design. The reflection filters drop only their state, as no later design
// would restore their coefficient.
void voice_bus_reset(VoiceBus& b) noexcept {
    delay_ring_clear(b.ring_l);
    delay_ring_clear(b.ring_r);
    b.tone_l = b.tone_r = b.body_l = b.body_r = Biquad{};
    b.refl_l.y = b.refl_r.y = 0.0f;
    b.last_tone = b.last_distance = std::numeric_limits<float>::quiet_NaN();
    b.glue_env = 0.0f;
    b.glue_gain = 1.0f;
    b.gain_reduction_db = 0.0f;
}

StereoSample voice_bus_tick(VoiceBus& b, float left, float right, float tone, float distance,
                            float glue) noexcept {
    if (voice_bus_passes(tone, distance, glue)) {
        b.gain_reduction_db = 0.0f;
        return {left, right};
    }
    // Exact comparison: NaN (the start value) always counts as a change.
    if (!(tone == b.last_tone) || !(distance == b.last_distance)) {
        b.last_tone = tone;
        b.last_distance = distance;
        const bool bright = tone >= 0.0f;
        const float shelf_hz = bright ? 7000.0f : 4500.0f;
        // At tone -1 and distance 1 this is 9 * -1 - 3 = -12 dB.
        const float shelf_db = (bright ? 6.0f : 9.0f) * tone - 3.0f * distance;
        b.tone_l.c = b.tone_r.c = high_shelf_coeffs(b.rate, shelf_hz, shelf_db);
        b.body_l.c = b.body_r.c = design_biquad(b.rate, Band{.kind = BAND_BELL,
                                                             .freq = std::min(0.45f * b.rate, BODY_HZ),
                                                             .gain = -4.5f * distance,
                                                             .q = 0.9f});
    }
    left = biquad_process(b.body_l, biquad_process(b.tone_l, left));
    right = biquad_process(b.body_r, biquad_process(b.tone_r, right));

    if (distance > 0.01f) {
        // Both pushes come before the reads because each reflection set reads from both rings.
        delay_ring_push(b.ring_l, left);
        delay_ring_push(b.ring_r, right);
        const float per_ms = b.rate / 1000.0f;
        const float a = one_pole_process(b.refl_l, reflections(b, REFLECTIONS_A, per_ms));
        const float bb = one_pole_process(b.refl_r, reflections(b, REFLECTIONS_B, per_ms));
        const float dry = 1.0f - 0.35f * distance;
        left = left * dry + a * 0.8f * distance;
        right = right * dry + bb * 0.8f * distance;
    }

    if (glue > 0.01f) {
        const float e = std::max(std::fabs(left), std::fabs(right));
        b.glue_env += (e - b.glue_env) * (e > b.glue_env ? b.attack : b.release);
        const float thresh = 0.25f - 0.17f * glue;
        // A power law above the threshold: at glue 1 the threshold is 0.08 and the exponent 1/4.5,
        // so an envelope of 0.32 gives 4^0.222 * 0.08 / 0.32, about 0.34. The division runs only
        // for an envelope above the threshold, so not for zero.
        const float target =
            b.glue_env > thresh
                ? std::pow(b.glue_env / thresh, 1.0f / (3.0f * glue + 1.5f)) * thresh / b.glue_env
                : 1.0f;
        b.glue_gain += (target - b.glue_gain) * 0.02f;
        // Taken before the make-up gain, so the meter shows the reduction alone.
        b.gain_reduction_db = 20.0f * std::log10(std::max(b.glue_gain, 1e-6f));
        const float g = b.glue_gain * (1.0f + 0.6f * glue);
        left *= g;
        right *= g;
    } else {
        b.gain_reduction_db = 0.0f;
    }
    return {left, right};
}

}  // namespace keld
