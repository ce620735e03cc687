#pragma once
// The DOUBLER tab's body: three panels side by side (the voices' stage with the room, motion and
// MIRROR controls; the delay / detune map; the doubles' low and high cut), then one row per
// double. Runs the follow rule first and the mirror rule right after the MIRROR button, every
// frame. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/panels/voice_stage.h"

namespace keld {

struct EditorState;
class HostSetter;

// The tab over `area` (its left, top and width; the table starts 208 points down).
void doubler_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

// The doubles as the stage draws them: label "n", size from the gain, colour by double, on from
// "von"; while a motion runs the animated place the audio side publishes, else pan, front / back
// (-1 while behind) and height.
[[nodiscard]] std::vector<StageVoice> double_stage_voices(const EditorState& state);

// Double n's colour (Accent 1, Accent 2, Highlight, Accent 3).
[[nodiscard]] Rgba double_colour(std::size_t n);

}  // namespace keld
