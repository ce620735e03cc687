#pragma once
// The modulation sources on the audio thread: LFOs, step sequencers, the voice, pitch, onset and
// beat followers, the random source, macros, morph, MIDI and the arpeggiator, evaluated once per
// chunk of at most 64 samples into 53 values (0..1, or -1..1 for the bipolar sources).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"

namespace keld {

// Audio-side state of the sources; part of the plug-in object. The block entry writes the MIDI
// fields from its event loop and sets the sample rate on activation.
struct ModEngineState {
    std::array<float, 128> cc{};                     // last value 0..1 of each controller number
    std::array<double, LFO_COUNT> lfo_phase{};       // cycles
    std::array<double, LFO_COUNT> lfo_retrig_ref{};  // phase at the last retrigger
    std::array<double, SEQ_COUNT> seq_position{};    // steps
    double rand_phase = 0.0;                         // random steps
    float sample_rate = 48000.0f;
    float vocal_env = 0.0f;
    float beat_env = 0.0f;
    float onset_env = 0.0f;    // fast detector envelope behind the onset trigger
    float onset_value = 0.0f;  // the Onset source before clamping
    float rand_prev = 0.0f;
    float rand_target = 0.0f;
    float rand_value = 0.0f;  // the Random source's own output, kept apart from the "off" list
    std::uint32_t rand_state = 0x12345678u;
    float pitch_value = 0.0f;
    float velocity = 0.0f;                         // 0..1
    float mod_wheel = 0.0f;                        // 0..1
    float aftertouch = 0.0f;                       // 0..1
    float pitch_bend = 0.5f;                       // 0..1, 0.5 = centre
    std::array<float, MOD_SOURCE_COUNT> values{};  // of the last chunk, by source id
    bool onset_rising = false;
    bool onset_armed = true;
};

// What the block entry hands over for one chunk.
struct ModInput {
    bool playing = false;   // the transport plays with a known position and no tempo override
    double position = 0.0;  // song position in beats at the start of the chunk
    std::span<const float> vocal_left, vocal_right;
    bool has_sidechain = false;
    std::span<const float> side_left, side_right;  // read as 0 past their ends
    std::array<float, 8> macros{};                 // normalised "mac1".."mac8"
    float morph_x = 0.0f, morph_y = 0.0f;
    float tempo = 120.0f;    // BPM
    float sung_note = 0.0f;  // MIDI note number from the pitch detector
    bool voiced = false;
    float arp_gate = 0.0f, arp_note = 0.0f;
};

// Evaluates the sources over a chunk of n samples into `state.values` and advances the phases.
// Sources not flagged in `in_use` read 0 and, for LFOs and sequencers, do not advance. The
// per-sample follower pass runs only when a follower or a retriggered LFO is in use.
// [audio-thread]
void eval_mod_sources(ModEngineState& state, const ModConfig& config, const ModInput& input, std::size_t n,
                      const std::array<bool, MOD_SOURCE_COUNT>& in_use) noexcept;

// The phase an LFO card shows: (phase - retrigger reference) mod 1, in 0..1. [audio-thread]
[[nodiscard]] float lfo_display_phase(const ModEngineState& state, std::size_t lfo) noexcept;

}  // namespace keld
