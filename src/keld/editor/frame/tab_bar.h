#pragma once
// The row of section tabs of the full view and the PERFORM page: one tab per section in chain
// order, each section copy right after the section it follows, then "+" (ADD A SECTION) and SAFE.
// A click opens a tab, a click on its dot switches the section, a drag moves it in the chain, a
// right-click leaves the candidate for MIDI learn to the tab's menu. Scrolls sideways when the tabs
// do not fit. [editor-thread], inside an ImGui window.

#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct KeldParams;
class HostSetter;

// Draws the bar in `rect` (36 points tall) and carries out its clicks and drags; `tab_clicked`
// tells the caller that a tab or copy tab was clicked or a copy added.
void tab_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

// Removes every "copy-frozen" entry of copy `slot` of copy section `section`, keeping the others'
// order; nothing on a broken lock. [main-thread]
void unfreeze_copy(KeldParams& params, std::uint8_t section, std::uint8_t slot);

}  // namespace keld
