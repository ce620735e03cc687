#pragma once
// The preset base: what the last whole preset or section preset gave each parameter, kept in
// "preset-base" for the controls that show or return to the preset's value. A load asks for it
// (and opens the edit log); the next frame records it, so one routine writes the field. No Dear
// ImGui here. [editor-thread] for everything below.

#include <optional>
#include <string_view>

namespace keld {

struct EditorState;

// Asks the next frame to record the base of a whole preset (`section` none) or of that section's
// preset, and opens the edit log empty.
void request_preset_base(EditorState& state, std::optional<std::string_view> section);

// Once per frame: nothing unless a request is pending. Takes the request and the edit log, then
// writes, for every parameter the request covers (all, or those of the section), the last value
// the log holds for it, else its current normalised value. A whole preset replaces the list; a
// section's pairs replace their own entries and add missing ones. A broken lock writes nothing.
void record_preset_base(EditorState& state);

}  // namespace keld
