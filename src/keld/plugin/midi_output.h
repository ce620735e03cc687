#pragma once
// Outgoing MIDI after the engine ran: the sung note (channel 1), the arpeggiator's notes
// (channel 2), and controller feedback that echoes mapped parameters to motorised or lit knobs.

#include <array>
#include <cstdint>
#include <span>

#include "framework/param_list.h"
#include "framework/process_context.h"
#include "keld/plugin/midi_state.h"
#include "keld/plugin/shared_state.h"

namespace keld {

inline constexpr std::size_t FEEDBACK_PER_BLOCK = 16;  // controller messages at most per block

// What the engine's last block leaves for the note output.
struct MidiOutSource {
    float sample_rate = 48000.0f;
    bool voiced = false;  // the tuner hears a voiced sound
    float pitch = 0.0f;   // the tuner's detected pitch, MIDI note number
    NoteMap note_map{};   // of "key" and "scale": what "MIDI Out In Key" snaps to
    float arp_gate = 0.0f;
    std::uint8_t arp_count = 0;  // sounding arp notes
    std::array<float, ARP_OUT_VOICES> arp_notes{};
};

// The nearest note the map allows to `pitch` (ties to the lower note); the rounded pitch when the
// map allows none within 6 semitones or is all off. [thread-safe]
float snap_to_allowed_note(float pitch, const NoteMap& map) noexcept;

// Queues the block's note changes and controller feedback (at most 16 messages) for a block of
// n samples. A message the queue refuses is not counted as sent. Never allocates. [audio-thread]
void send_midi_out(fw::OutputEvents& out, std::uint32_t n, const MidiOutSource& src,
                   std::span<const fw::ParamEntry> params, const MidiParams& p, const SharedState& shared,
                   MidiState& state) noexcept;

}  // namespace keld
