#pragma once
// The HARMONY tab's body: the selected voice's column on the left; on the right the mode row,
// seven voice tabs, the header row (MIDI CHORD, chord shapes, VOICINGS, snapshots) and the voices'
// stage (top view, and a side view of the heights while 3D is on) with its controls and MIRROR
// L/R, whose rule runs every frame. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/panels/voice_stage.h"

namespace keld {

struct EditorState;
class HostSetter;

// The tab over `area`.
void voices_stage_view(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

// Voice j's colour (0..6): Accent 1, Accent 2, Highlight, Accent 3, then averages.
[[nodiscard]] Rgba harmony_voice_colour(std::size_t voice);

// Voices first..end-1 as the stage draws them; while a motion runs the animated places from
// motion slot `first_motion` on.
[[nodiscard]] std::vector<StageVoice> harmony_stage_voices(const EditorState& state, std::size_t first,
                                                           std::size_t end, std::size_t first_motion);

// The column of the selected voice: title row with LOCK, interval and counting pickers, two knob
// rows and the backing style row. At the layout's cursor.
void harmony_voice_column(const Ui& ui, HostSetter& setter, EditorState& state, std::size_t voice);
// IN SCALE / SEMITONES, LEVEL, LEAD, HUMANIZE, GENDER and the key box. At the layout's cursor.
void harmony_mode_row(const Ui& ui, HostSetter& setter, EditorState& state);
// BACKING SINGERS: ◀ the style ▶ with its popup of all styles, then Tone, Distance and Glue.
void backing_style_row(const Ui& ui, HostSetter& setter, EditorState& state);
// MIDI CHORD, the chord shapes, VOICINGS and the five snapshot slots with STORE over `rect`.
void harmony_voices_header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
