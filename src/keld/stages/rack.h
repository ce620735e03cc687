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
#include <memory>
#include <vector>

#include "keld/engine/biquad.h"
#include "keld/engine/delay_ring.h"
#include "keld/engine/pitch_shift.h"
#include "keld/engine/stage_settings.h"
#include "keld/engine/stereo_sample.h"
#include "keld/stages/compressor.h"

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

    // Freq shifter: per channel two cascades (in-phase, quadrature) of four all-pass sections,
    // each holding x[n-1], x[n-2], y[n-1], y[n-2]; the in-phase output one sample late.
    std::array<std::array<std::array<float, 4>, 8>, 2> hilbert{};
    std::array<float, 2> in_phase_late{};
    // Reverser, per channel.
    std::array<std::size_t, 2> rev_write{}, rev_count{}, rev_anchor{}, rev_length{};
    // Tape stop: speed, lag behind real time, fade.
    float tape_speed = 1.0f, tape_lag = 0.0f, tape_fade = 1.0f;
    // Stutter.
    bool holding = false;
    double stutter_n = 0.0;
    // Pitch shifter: the window factor the lines were built for; 0 builds on the first sample.
    float window_factor = 0.0f;
    // Rotary speaker: rotor speeds (Hz) and the crossover's low band.
    float horn_rate = 0.0f, drum_rate = 0.0f;
    OnePole rotor_low{};
    // Vinyl: click, filter knob (-1 designs on the first sample), noise.
    float click = 0.0f;
    float age_knob = -1.0f;
    std::uint32_t noise = 0x12345678u;
    // Granular: spawn countdown and write index.
    float spawn = 0.0f;
    std::size_t grain_write = 0;
    // Vocoder: the design key (10 x bands + tone, formant ratio), followed note.
    float vocoder_key = -1.0f, vocoder_shift = 0.0f;
    float vocoder_note = 60.0f;
};

// One grain of the granular effect.
struct Grain {
    double start = 0.0;  // buffer index
    float rate = 1.0f;   // negative: reversed
    float pan = 0.0f;
    float length = 0.0f;  // samples
    float pos = 0.0f;     // samples played; at `length` the slot is free
};

inline constexpr std::size_t VOCODER_MAX_BANDS = 32;

// The vocoder's filter banks and oscillators: plain values, cleared by assignment.
struct VocoderBank {
    std::array<Biquad, VOCODER_MAX_BANDS> analysis{};
    std::array<std::array<Biquad, VOCODER_MAX_BANDS>, 2> synth{};
    std::array<float, VOCODER_MAX_BANDS> env{};
    float rise = 0.0f, fall = 0.0f;  // envelope coefficients
    std::array<float, 4> osc{};      // saw phases
    std::array<OnePole, 2> dc{};     // 20 Hz low-passes taken off the output
};

// One slot's (or one pad's) effect state.
struct RackSlotState {
    std::uint64_t kind = 0;
    std::uint64_t counter = 0;  // +1 per call
    float rate = 0.0f;
    float pitch = std::numeric_limits<float>::quiet_NaN();  // voice pitch, NaN when unvoiced
    DelayRing ring_l, ring_r;                               // 2.6 s each
    RackMemory mem{};
    std::array<DelayRing, 2> comb2;       // resonator's second combs, 0.08 s
    std::array<PitchShiftLine, 2> shift;  // pitch shifter and vinyl speed
    // The reverser's and the granular effect's recordings (a slot runs one of them), 2 x 2.5 s + 4.
    std::array<std::vector<float>, 2> work;
    std::array<Grain, 12> grains{};
    std::unique_ptr<VocoderBank> vocoder;
    Compressor comp{};
    std::array<Multiband, 2> ott{};
    // The buffers written since the last clear (bits of rack.cpp's usage table), so that a change of
    // effect clears only those: megabytes of zeros would cost milliseconds on the audio thread.
    std::uint8_t dirty = 0;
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
