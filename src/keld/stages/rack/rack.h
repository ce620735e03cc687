#pragma once
// The effect rack: six slots in series, each running one of the catalogue's effects, with the
// common treatment every effect shares (knob clamping, the generic tone / width / output
// post-processors on knobs d, e, f, and the slot's dry/wet).
//
// A slot holds the buffers of the effect it runs and no others. They are built on the main thread
// and handed over (framework/handover.h): a slot set to an effect whose buffers have not arrived
// passes its input unchanged until they do, so the audio thread never allocates or frees.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "framework/handover.h"
#include "keld/dsp/biquad.h"
#include "keld/dsp/delay_ring.h"
#include "keld/dsp/pitch_shift.h"
#include "keld/dsp/stereo_sample.h"
#include "keld/records/stage_settings.h"
#include "keld/stages/dynamics/compressor.h"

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
    std::array<OnePole, 4> dc{};  // DC blocker of the effects that make DC: two stages, L and R each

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

// The buffers an effect runs on; a set holds only those its effect uses, the rest empty.
struct RackBuffers {
    DelayRing ring_l, ring_r;             // 2.6 s each
    std::array<DelayRing, 2> comb2;       // resonator's second combs, 0.08 s
    std::array<PitchShiftLine, 2> shift;  // pitch shifter and vinyl speed
    // The reverser's and the granular effect's recordings (a slot runs one of them), 2 x 2.5 s + 4.
    std::array<std::vector<float>, 2> work;
};

// One slot's (or one pad's) effect state.
struct RackSlotState {
    std::uint64_t kind = 0;
    std::uint64_t counter = 0;  // +1 per call
    float rate = 0.0f;
    float pitch = std::numeric_limits<float>::quiet_NaN();  // voice pitch, NaN when unvoiced
    DelayRing ring_l, ring_r;                               // as RackBuffers: swapped with a set
    RackMemory mem{};
    std::array<DelayRing, 2> comb2;
    std::array<PitchShiftLine, 2> shift;
    std::array<std::vector<float>, 2> work;
    std::array<Grain, 12> grains{};
    std::unique_ptr<VocoderBank> vocoder;
    Compressor comp{};
    std::array<Multiband, 2> ott{};
    // The buffers written since the last clear (bits of rack.cpp's usage table), so that a clear
    // touches only those: megabytes of zeros would cost milliseconds on the audio thread.
    std::uint8_t dirty = 0;
    // Keyed by kind: the kind whose buffers the slot holds, and the sets on their way.
    std::unique_ptr<fw::Handover<RackBuffers>> handover;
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

// The buffers `kind` runs on, zeroed (none for kind 0 or an unknown kind). Allocates. [main-thread]
RackBuffers rack_buffers_new(float rate, std::uint64_t kind);
// Fresh slot for this rate running `kind`, holding its buffers. Rate at least 2.05 Hz.
// Allocates. [main-thread]
RackSlotState rack_slot_new(float rate, std::uint64_t kind = 0);
// The slot cleared for `kind`, which must use no buffer the slot does not hold: the buffers `kind`
// uses zeroed where written, memories, phases and counter back to 0. [audio-thread]
void rack_slot_rebuild(RackSlotState& slot, std::uint64_t kind) noexcept;
// Silence in place: every buffer the slot holds zeroed where written, memories back to a fresh
// state's; kind and buffers stay. [audio-thread]
void rack_slot_clear(RackSlotState& slot) noexcept;
// Block step of a slot set to `kind`: asks for its buffers, swaps in a set that arrived (handing
// the old one back) and switches the slot to `kind` once it holds what `kind` uses, with a rebuild
// when `rebuild` (a pad takes a new kind without). True when the slot runs `kind`. Never
// allocates, frees or waits. [audio-thread]
bool rack_slot_follow(RackSlotState& slot, std::uint64_t kind, bool rebuild) noexcept;
// Whether the slot runs `kind` holding exactly its buffers: `rack_slot_follow` would change
// nothing. Cheap enough for every sample. [audio-thread]
inline bool rack_slot_settled(const RackSlotState& slot, std::uint64_t kind) noexcept {
    return slot.kind == kind && (!slot.handover || slot.handover->held() == (kind <= RACK_KINDS ? kind : 0));
}
// Frees the sets the slot handed back and builds the one it asks for. Allocates. [main-thread]
void rack_slot_serve(RackSlotState& slot);
// Whether the slot asked for `rack_slot_serve` since the last one. [thread-safe]
bool rack_slot_asked(const RackSlotState& slot) noexcept;

// Six empty slots. Allocates. [main-thread]
RackState rack_new(float rate);
// Each slot whose kind differs from its settings' made fresh for it, buffers included, so that the
// first block runs every effect. Allocates. [main-thread, while the engine does not run]
void rack_prepare(RackState& rack, const std::array<SlotSettings, RACK_SLOTS>& slots);
// `rack_slot_serve` for each slot. Allocates. [main-thread]
void rack_serve(RackState& rack);
// Every slot silent, transport at 0, in place; each keeps its effect and buffers. [audio-thread]
void rack_reset(RackState& rack) noexcept;

// Block update: tempo, the host position when there is one, and `rack_slot_follow` for each slot
// (a slot whose kind changed is rebuilt once it holds the new kind's buffers). [audio-thread]
void rack_update(RackState& rack, const std::array<SlotSettings, RACK_SLOTS>& slots, double tempo,
                 bool position_valid, double position) noexcept;

// One sample of the slot's effect (the kind the state holds), the generic post-processing and the
// slot mix. [audio-thread]
StereoSample rack_process(RackSlotState& slot, StereoSample in, const SlotSettings& settings, float tempo,
                          double position, float sidechain) noexcept;

// One sample of the whole section: the running slots in order, the transport step and the rack mix.
// A slot still waiting for its effect's buffers passes its input. `pitch` is the voice pitch, NaN
// when unvoiced. [audio-thread]
StereoSample rack_section_tick(RackState& rack, StereoSample in,
                               const std::array<SlotSettings, RACK_SLOTS>& slots, bool rack_on,
                               float rack_mix, float sidechain, float pitch) noexcept;

}  // namespace keld
