#pragma once
// The PITCH EDIT tab: the captured take as notes on a piano roll against the song's bars, with
// CAPTURE, EDITS, the nine tools, SNAP, FOLLOW, ALL TO KEY, UNDO / REDO, WORD FX, CLEAR and
// TIMING above it, its scrollbars and note names, and a status line below.
// [editor-thread], inside the section body's window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct PitchEditorState;

// The whole panel over `area` for one frame, with the user's actions applied.
void pitch_editor_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

// The status line: "view: bar {} to {} · {} notes{} · edits {} · {}".
[[nodiscard]] std::string pitch_status_line(const PitchEditorState& pe, std::size_t notes, bool edits_on);

// Publishes the take's word times (onset + shift) on the VOCAL BUS while this instance is its
// LEAD: at once when the take, its shifts or the capture flag changed, else every 3 s. `now` is
// the input clock in seconds. Allocates when it publishes.
void publish_lead_words(EditorState& state, double now);

}  // namespace keld
