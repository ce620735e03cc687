#pragma once
// The ASSIST page: the KELD ASSIST chat (log, request field, SEND, suggestion chips), the LISTEN &
// DIAGNOSE card with its progress bar, FIX IT, the COACH card and LAST CHANGES. Every control
// sends its text to the assistant's dispatcher; only CLOSE, the scroll, the coaching tab and the
// cancel of a listen run change the state here. [editor-thread], inside an ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The page over `rect` for one frame. First finishes a listen run that is due.
void assist_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
