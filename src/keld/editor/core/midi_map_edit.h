#pragma once
// The editor's side of the MIDI map table in the shared state: slot names, which slot a target
// has, the per-frame mirror of the table into "midi-map" and "midi-map-opts" with its toast,
// and unlinking. No Dear ImGui here. [editor-thread] unless a line says otherwise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "keld/records/midi_links.h"

namespace keld {

struct EditorState;

// Slots 0..127 are controllers, 128..255 the notes 0..127.
inline constexpr std::size_t MIDI_NOTE_SLOT_BASE = 128;

// The full name: "CC 74" for a controller, "Note C4" for slot 188 (note 60). [thread-safe]
[[nodiscard]] std::string midi_slot_name(std::size_t slot);
// The compact name of the tags on mapped controls: "CC74", "N C4". [thread-safe]
[[nodiscard]] std::string slot_tag(std::size_t slot);

// The lowest slot bound to `target` (a parameter index or an action id); none when unbound.
// [thread-safe]
[[nodiscard]] std::optional<std::size_t> midi_target_slot(const MidiLinks& links, std::int32_t target);
// The number of bound slots. [thread-safe]
[[nodiscard]] std::size_t midi_link_count(const MidiLinks& links);

// Once per frame, after the learnable buttons are merged: when the map-changed counter moved,
// stores the table into "midi-map-opts" and "midi-map" (buttons named from the action-name map)
// and posts one toast for the first new entry: "MIDI {} now controls {}." or "MIDI {} now
// presses {}.".
void sync_midi_map(EditorState& state);

// Unbinds the lowest slot bound to parameter `param_index` (its range and kind stay), moves the
// counter and posts "MIDI {} unlinked."; nothing when the parameter has no slot.
void unlink_midi_for_param(EditorState& state, std::size_t param_index);

}  // namespace keld
