#pragma once
// One column of the MIC MODELER: a search box, the current choice (with MY MIC in RECORDED
// WITH), the SETTING row of a mic with several settings, and the list of popular mics, generic
// rows or search hits. It changes no parameter itself: it returns what was picked and the hover
// text of what the pointer is over; only MY MIC acts on its own. [editor-thread], inside an
// ImGui window.

#include <cstdint>
#include <optional>
#include <string>

#include "keld/editor/core/editor_state.h"

namespace keld {

struct MicPickerResult {
    std::optional<MicChoice> picked;  // in the frame something was picked
    std::optional<std::string> info;  // the hover text
};

// Column 0 (RECORDED WITH, the source) or 1 (SOUND LIKE, the target) over `rect`.
MicPickerResult mic_picker(const Ui& ui, EditorState& state, const ControlRect& rect, std::uint8_t column,
                           const MicChoice& current, Rgba accent);

}  // namespace keld
