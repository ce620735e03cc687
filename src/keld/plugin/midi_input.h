#pragma once
// Incoming MIDI at the start of a block: held and latched notes for the tuner and the
// arpeggiator; controller, wheel, pressure and bend values for modulation; MIDI learn; and the
// MIDI map, through which a controller or a note moves a parameter or fires an editor action.

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/param_list.h"
#include "framework/process_context.h"
#include "keld/modulation/mod_engine.h"
#include "keld/plugin/midi_state.h"
#include "keld/plugin/shared_state.h"

namespace keld {

// Sets a parameter from the audio thread and tells the host with a parameter-value event at the
// time of the MIDI event that moved it, as CLAP asks of every value a plug-in changes itself: the
// host's controls and automation lanes follow.
struct MidiParamWriter {
    std::span<const fw::ParamEntry> params;
    fw::OutputEvents& out;
    std::uint32_t time = 0;
    // Through the normalised setter; `index` must be in `params`. [audio-thread]
    void set(std::size_t index, float normalized) const noexcept;
};

// Applies every event in order, all at the start of the block (offsets only time the reports):
// notes (CLAP notes or MIDI bytes), control changes, channel pressure and pitch bend; other kinds
// are skipped. Runs a pending learn on the first controller or note-on. Every parameter it sets is
// reported in `out`. Never allocates or waits. [audio-thread]
void handle_midi_events(std::span<const fw::Event> events, std::span<const fw::ParamEntry> params,
                        const MidiParams& p, SharedState& shared, ModEngineState& mod, MidiState& state,
                        fw::OutputEvents& out) noexcept;

// The note-on side of the map for slot `slot` (128 + note): runs a pending learn, fires an action,
// toggles a bound parameter. True when the map took the note (it then does not reach the held
// notes). [audio-thread]
bool note_binding(SharedState& shared, const MidiParamWriter& w, const MidiParams& p,
                  std::size_t slot) noexcept;

}  // namespace keld
