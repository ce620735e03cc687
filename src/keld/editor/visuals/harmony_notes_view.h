#pragma once
// The pitch picture of the TUNE and HARMONY tabs: a note grid of the last 4.1 s that follows the
// singing. With the harmony flag off (TUNE) it is the PITCH view, the sung and the tuned lines
// with readings of both; with it on (HARMONY) the lead and the seven harmony voices' lines and a
// list of the voices on. Read-only. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/pitch_strip_range.h"

namespace keld {

struct EditorState;
class HostSetter;

void harmony_notes_view(const Ui& ui, EditorState& state, const ControlRect& rect, bool harmony);
// The note window the view eases (the PITCH view's, or with `harmony` the HARMONY NOTES view's),
// kept in the toolkit's memory of this editor window: a reopened window starts it afresh.
[[nodiscard]] PitchRangeState note_window(bool harmony);
// The dispatch table's forms of it: harmony flag off and on.
void pitch_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
void harmony_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
