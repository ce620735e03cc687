#pragma once
// What the NOTE MAP panel writes (the map it reads is editor_note_map.h's): a key click's new
// state, and the writes that turn a map into the custom scale. No Dear ImGui here.
// [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <optional>

#include "keld/editor/core/editor_note_map.h"
#include "keld/records/stage_settings.h"

namespace keld {

struct EditorState;
class HostSetter;

// A primary click cycles snap > off > bypass > snap; a secondary click gives bypass, or snap on
// a bypassed class.
[[nodiscard]] std::uint8_t note_map_after_click(std::uint8_t state, bool secondary) noexcept;
// Every bypass becomes snap; off stays off.
[[nodiscard]] NoteMap note_map_without_bypass(NoteMap map) noexcept;

// One undo step, then a whole gesture on each of n_1..n_12 and one setting "scale" to the custom
// scale; the preset name gets a trailing "*" unless it has one (the preset no longer matches its
// stored form).
void apply_custom_note_map(HostSetter& setter, EditorState& state, const NoteMap& map);
// While the custom scale is on: one undo step and one gesture setting "scale" back to Minor. The
// Note parameters keep their values and the preset name is not marked. Otherwise nothing.
void note_map_back_to_key_scale(HostSetter& setter, EditorState& state);

// Pitch class (0 = C) of a fractional MIDI note, rounded to the nearest note; none when not
// finite. [thread-safe]
[[nodiscard]] std::optional<std::uint8_t> pitch_class_of(float note) noexcept;

}  // namespace keld
