#pragma once
// The SOURCES tab of the MODULATION page: PAGE 1 (LFO 1-4 and the voice, beat, random and MIDI
// cards), PAGE 2 (LFO 5-8, Step Seq 1-4 and MIDI CC 1-8), PAGE 3 (LFO 9-16), PAGE 4 (Step Seq
// 5-8). The cards edit the page's working configuration in place. [editor-thread], inside an
// ImGui window.

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
struct ModConfig;

// The page `state.mod_source_page` (clamped to PAGE 4) in the content rectangle `c`.
void sources_tab(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c);

}  // namespace keld
