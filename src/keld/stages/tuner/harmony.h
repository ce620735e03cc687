#pragma once
// The harmony bus: the seven voices the tuner renders, each delayed and placed (stage placement,
// 3D panner or constant-power pan), summed through the group's low cut, voice bus, bus delay and
// width; seven stereo stems; and the lead level while harmonies sing.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "keld/dsp/delay_ring.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/dsp/stereo_spreader.h"
#include "keld/records/settings.h"
#include "keld/stages/space/voice_bus.h"
#include "keld/stages/space/voice_panner.h"
#include "keld/stages/space/voice_room.h"
#include "keld/stages/tuner/tuner.h"

namespace keld {

constexpr std::array<std::uint64_t, HARMONY_VOICES> filled_max() noexcept {
    std::array<std::uint64_t, HARMONY_VOICES> a{};
    a.fill(std::numeric_limits<std::uint64_t>::max());
    return a;
}

struct HarmonyBus {
    float rate = 0.0f;
    std::array<DelayRing, HARMONY_VOICES> rings;  // each voice's own samples, for its delay
    // +0 samples pushed into each voice's ring since anything else, saturating: from the ring's
    // length on it holds only +0, and more +0 would change nothing.
    std::array<std::uint64_t, HARMONY_VOICES> voice_silent_pushes = filled_max();
    std::array<VoicePanner, HARMONY_VOICES> panners;
    std::array<VoicePlacement, HARMONY_VOICES> placements;  // used while a stage is set
    VoiceBus bus;
    float low_coef = 0.0f;  // 120 Hz one-pole, used as a high-pass
    StereoSample low{};
    DelayRing delay_l, delay_r;  // lines the bus up with the lead where it joins the chain
    // +0 pairs pushed into the two lines since anything else, saturating: from their length on
    // the lines hold only +0.
    std::uint64_t silent_pushes = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t bus_delay = 0;
    float lead_level = 1.0f;
    // Per block: each voice's place after motion, and whether motion moves it.
    std::array<StagePosition, HARMONY_VOICES> places{};
    bool motion = false;
    float lead_target = 1.0f;                              // the lead level glides towards it
    std::array<StereoSample, HARMONY_VOICES> pan_gains{};  // each voice's constant-power pan, while on
    // Per block, cleared by the first sample that takes the full path: no voice on, the voice bus
    // passing, and the voice rings, the low cut and the delay lines all at +0. The stems are +0
    // while it holds.
    bool resting = false;
    // Per sample.
    std::array<StereoSample, HARMONY_VOICES> stems{};
};

// For `rate`. Allocates. [main-thread]
HarmonyBus harmony_bus_new(float rate);

// Silence, the lead level back at 1. [audio-thread]
void harmony_bus_reset(HarmonyBus& h) noexcept;

// Block start: the voices' places at `beats` (motion) and the stage records; `bus_delay` samples
// between the harmony bus and the lead where the bus joins the chain. [audio-thread]
void harmony_block(HarmonyBus& h, const Settings& s, double beats, std::uint64_t bus_delay) noexcept;

struct HarmonyOut {
    float lead = 0.0f;  // the lead at its level while harmonies sing
    StereoSample bus{};
};

// harmony_tick() past its fast cases, tune or harmony on: the voices summed through the bus.
// [audio-thread]
HarmonyOut harmony_tick_voices(HarmonyBus& h, const Settings& s, const TunerState& tuner, float lead,
                               float gain, StereoSpreader& spreader, float width, float balance) noexcept;

// The lead's level while harmonies sing, one sample on. [audio-thread]
inline float harmony_lead_step(HarmonyBus& h) noexcept {
    constexpr float LEAD_GLIDE = 0.002f;  // of the remaining difference per sample
    h.lead_level += (h.lead_target - h.lead_level) * LEAD_GLIDE;
    return h.lead_level;
}

// Whether one sample's values keep a bus at rest: a finite level of at least 0 turns +0 into +0,
// and a spreader that has heard nothing since its reset, at a finite width and balance, gives +0.
// [thread-safe]
inline bool harmony_sample_rests(float level, const StereoSpreader& spreader, float width,
                                 float balance) noexcept {
    return level >= 0.0f && std::isfinite(level) && !spreader.heard && std::isfinite(width) &&
           std::isfinite(balance);
}

// Whether every voice sample of the tuner is +0. The seven as two overlapping fours, which the
// compiler runs side by side. [thread-safe]
inline bool harmony_voices_silent(const TunerState& tuner) noexcept {
    static_assert(HARMONY_VOICES == 7);
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k)
        bits |= std::bit_cast<std::uint32_t>(tuner.harm_out[k]) |
                std::bit_cast<std::uint32_t>(tuner.harm_out[k + 3]);
    return bits == 0;
}

// One sample: the tuner's harmony voices into the bus and stems; `gain` is the smoothed pitch-edit
// gain, `width` and `balance` the harmony section's. Inline for its common case, harmony off: a
// bus at rest fed +0 stays at rest and gives +0. [audio-thread]
inline HarmonyOut harmony_tick(HarmonyBus& h, const Settings& s, const TunerState& tuner, float lead,
                               float gain, StereoSpreader& spreader, float width, float balance) noexcept {
    if (!s.tune.enabled && !s.tune.harm_enabled) {
        h.stems = {};
        return {lead * harmony_lead_step(h), {}};
    }
    if (h.resting && harmony_voices_silent(tuner) &&
        harmony_sample_rests(s.harm_mix * s.harm_sec * gain, spreader, width, balance)) {
        h.bus.gain_reduction_db = 0.0f;
        return {lead * harmony_lead_step(h), {}};
    }
    return harmony_tick_voices(h, s, tuner, lead, gain, spreader, width, balance);
}

}  // namespace keld
