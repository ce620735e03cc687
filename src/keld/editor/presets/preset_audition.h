#pragma once
// Trying presets: the header's preset arrows keep the sound from before the first step, so the
// TRYING bar can go back to it (BACK TO MINE) or keep what is playing (KEEP). A load from the
// PRESETS page or a section preset picker ends the trying and keeps the sound. No Dear ImGui
// here. [editor-thread] for everything below.

#include <string_view>

namespace keld {

struct EditorState;
class HostSetter;

// Takes the snapshot unless one is kept: every parameter's unmodulated normalised value in
// parameter order and "preset-name" (empty when its lock is broken).
void start_audition(EditorState& state);

// BACK TO MINE: the snapshot taken out, every parameter set from it (one gesture each) and
// "preset-name" set back. Nothing without a snapshot.
void back_to_mine(EditorState& state, HostSetter& setter);

// Where "· click other presets to compare" starts after the bar's left edge `x0`: past the
// "TRYING: " text and the name, 9 x 0.82 points per byte of the name.
[[nodiscard]] float audition_compare_x(float x0, std::string_view name) noexcept;

}  // namespace keld
