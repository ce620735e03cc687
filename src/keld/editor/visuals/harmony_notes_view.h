#pragma once
// The pitch picture of the TUNE and HARMONY tabs: a note grid of the last 4.1 s that follows the
// singing. With the harmony flag off (TUNE) it is the PITCH view, the sung and the tuned lines
// with readings of both; with it on (HARMONY) the lead and the seven harmony voices' lines and a
// list of the voices on. Changes only its note window in the editor state. [editor-thread],
// inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

void harmony_notes_view(const Ui& ui, EditorState& state, const ControlRect& rect, bool harmony);
// The dispatch table's forms of it: harmony flag off and on.
void pitch_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
void harmony_visual_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
