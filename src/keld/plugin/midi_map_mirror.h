#pragma once
// Writing the MIDI map table of the shared state into its persisted fields, so that a learned
// link travels with the project: "midi-map-opts" (slot, MIN, MAX, kind) and "midi-map" (slot, a
// parameter id or "act:<id>:<name>"), each for every bound slot in slot order. The editor does
// it once per frame when the map-changed counter moved; the plug-in does it before anything
// fills the table from the fields and before a state save, so nothing learned is lost.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/param_list.h"
#include "keld/params/persisted_fields.h"
#include "keld/plugin/shared_state.h"

namespace keld {

// The id of the parameter at a table index; none when the index names no parameter.
using MidiParamIdFn = std::function<std::optional<std::string_view>(std::size_t index)>;
// The name of a learnable button by its action id; none when it is not known.
using MidiActionNameFn = std::function<std::optional<std::string>(std::uint32_t action)>;

// The text after the second ':' of an "act:" entry; none for any other text. [thread-safe]
[[nodiscard]] std::optional<std::string_view> midi_action_entry_name(std::string_view text) noexcept;

// Stores the table into "midi-map-opts", then "midi-map": an action's name comes from
// `action_name`, else from the old entry of the same slot and action, else "Button". Returns the
// first new entry that the old "midi-map" did not hold (none when there is none). A broken lock
// leaves that field as it was (an unreadable old map counts as empty). [main-thread]
std::optional<MidiMapping> store_midi_map(PersistedFields& fields, const SharedState& shared,
                                          const MidiParamIdFn& param_id, const MidiActionNameFn& action_name);

// When the map-changed counter moved since the last mirror: stores the table as above with the
// parameter ids of `list` and no button names, and remembers the counter. [main-thread]
void mirror_midi_map_if_changed(PersistedFields& fields, const fw::ParamList& list, SharedState& shared);

}  // namespace keld
