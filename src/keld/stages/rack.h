#pragma once
// The effect rack: six slots in series, each running one of the catalogue's effects, with the
// common treatment every effect shares (knob clamping, the generic tone / width / output
// post-processors on knobs d, e, f, and the slot's dry/wet).
//
// Every buffer an effect can read is sized when the slot is built, on the main thread; a change of
// effect clears the slot in place, so the audio thread never allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "keld/engine/biquad.h"
#include "keld/engine/delay_ring.h"
#include "keld/engine/stage_settings.h"
#include "keld/engine/stereo_sample.h"

namespace keld {

inline constexpr std::size_t RACK_SLOTS = 6;
inline constexpr std::uint64_t RACK_KINDS = 32;  // effects 1 .. 32; 0 is the empty slot

// Every memory an effect keeps besides its buffers; all zero is the state of a fresh effect.
struct RackMemory {
    std::array<float, 4> phase{};   // LFO and oscillator phases, each [0, 1)
    std::array<float, 2> env{};     // envelopes, left and right (or shared)
    std::array<float, 2> fb{};      // feedback and damping memories
    std::array<float, 8> filter{};  // ladder stages y1 .. y4 or the SVF's s1, s2, per channel
    std::array<std::array<float, 12>, 2> allpass{};  // phaser sections, per channel
    std::array<float, 2> held{};                     // bitcrush sample-and-hold
    std::uint64_t count = 0;                         // bitcrush hold counter
    float gain = 0.0f;                               // sidechain gain
    std::array<OnePole, 2> lp{};                     // the effect's own one-pole pair
    float lp_knob = -1.0f;   // knob the pair was designed for; -1 designs on the first sample
    float design_hz = 0.0f;  // corner of the last design where a frequency, not a knob, decides
    std::array<std::array<Biquad, 3>, 2> bp{};  // formant band-passes
    // The generic tone post-processor.
    std::array<OnePole, 2> tone{};
    float tone_knob = -1.0f;
};

// One slot's (or one pad's) effect state.
struct RackSlotState {
    std::uint64_t kind = 0;
    std::uint64_t counter = 0;  // +1 per call
    float rate = 0.0f;
    float pitch = std::numeric_limits<float>::quiet_NaN();  // voice pitch, NaN when unvoiced
    DelayRing ring_l, ring_r;                               // 2.6 s each
    RackMemory mem{};
};

// The rack section's state in the engine.
struct RackState {
    std::array<RackSlotState, RACK_SLOTS> slots{};
    double position = 0.0;  // beats
    double beats_per_sample = 0.0;
    std::array<float, RACK_SLOTS> activity{};  // per-slot peak change this block
    float tempo = 120.0f;
    float rate = 0.0f;
};

// Empty slot for this rate with every buffer sized. Rate at least 2.05 Hz. Allocates. [main-thread]
RackSlotState rack_slot_new(float rate);
// The slot cleared for `kind`: buffers zeroed, memories, phases and counter back to 0. [audio-thread]
void rack_slot_rebuild(RackSlotState& slot, std::uint64_t kind) noexcept;
// Six empty slots. Allocates. [main-thread]
RackState rack_new(float rate);
// Every slot empty and silent, transport at 0, in place. [audio-thread]
void rack_reset(RackState& rack) noexcept;

// Block update: tempo, the host position when there is one, and a rebuild of each slot whose
// effect changed. [audio-thread]
void rack_update(RackState& rack, const std::array<SlotSettings, RACK_SLOTS>& slots, double tempo,
                 bool position_valid, double position) noexcept;

// One sample of the slot's effect (the kind the state holds), the generic post-processing and the
// slot mix. [audio-thread]
StereoSample rack_process(RackSlotState& slot, StereoSample in, const SlotSettings& settings, float tempo,
                          double position, float sidechain) noexcept;

// One sample of the whole section: the running slots in order, the transport step and the rack mix.
// `pitch` is the voice pitch, NaN when unvoiced. [audio-thread]
StereoSample rack_section_tick(RackState& rack, StereoSample in,
                               const std::array<SlotSettings, RACK_SLOTS>& slots, bool rack_on,
                               float rack_mix, float sidechain, float pitch) noexcept;

}  // namespace keld
