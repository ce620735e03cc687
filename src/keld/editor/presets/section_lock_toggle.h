#pragma once
// The padlock in each section header: locks the section (its title in "locks") against whole
// presets, scenes, A / B, templates and RANDOMIZE. [editor-thread], inside an ImGui window.

#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The hover text of the lock of `title`, locked or not. [thread-safe]
[[nodiscard]] std::string section_lock_hint(std::string_view title, bool locked);

// The switch over `rect` for the section `title`: a click adds the title to "locks" or removes
// every entry of it, with no undo step. MIDI-learnable as "Lock <title>".
void section_lock_toggle(const Ui& ui, EditorState& state, const ControlRect& rect, std::string_view title);

}  // namespace keld
