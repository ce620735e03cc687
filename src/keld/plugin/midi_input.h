#pragma once
// Incoming MIDI at the start of a block: held and latched notes for the tuner and the
// arpeggiator; controller, wheel, pressure and bend values for modulation; MIDI learn; and the
// MIDI map, through which a controller or a note moves a parameter or fires an editor action.

#include <cstddef>
#include <span>

#include "framework/param_list.h"
#include "framework/process_context.h"
#include "keld/modulation/mod_engine.h"
#include "keld/plugin/midi_state.h"
#include "keld/plugin/shared_state.h"

namespace keld {

// Applies every event in order, all at the start of the block (offsets are not used): notes
// (CLAP notes or MIDI bytes), control changes, channel pressure and pitch bend; other kinds are
// skipped. Runs a pending learn on the first controller or note-on. Sets parameters through
// their normalised setter. Never allocates or waits. [audio-thread]
void handle_midi_events(std::span<const fw::Event> events, std::span<const fw::ParamEntry> params,
                        const MidiParams& p, SharedState& shared, ModEngineState& mod,
                        MidiState& state) noexcept;

// The note-on side of the map for slot `slot` (128 + note): runs a pending learn, fires an action,
// toggles a bound parameter. True when the map took the note (it then does not reach the held
// notes). [audio-thread]
bool note_binding(SharedState& shared, std::span<const fw::ParamEntry> params, const MidiParams& p,
                  std::size_t slot) noexcept;

}  // namespace keld
