#pragma once
// The PITCH EDIT roll for one frame: the notes in view with their timing shifts and boxes, and
// the painting of rows, bars, notes, cuts, pitch lines and playheads.
// [editor-thread], inside an ImGui window.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/pitch_editor_state.h"

namespace keld {

inline constexpr float NOTE_BOX_HEIGHT = 12.0f;
inline constexpr Rgba HOST_PLAYHEAD{230, 60, 70, 255};
inline constexpr Rgba PREVIEW_PLAYHEAD{60, 210, 140, 255};

// What the roll works on this frame: its rectangle, the view, the notes of the steps in view,
// the timing shifts ("pitch-shifts", ascending steps) and the take's tempo (at least 1 BPM).
struct RollFrame {
    ControlRect rect;
    PitchRollView view;
    std::vector<NoteSegment> notes;
    std::vector<StepValue> shifts;
    float tempo = 120.0f;
};

// The notes of `view`'s steps (one step past the end counts as silence). Allocates.
[[nodiscard]] std::vector<NoteSegment> notes_in_view(const PitchEditBuffers& cells,
                                                     const PitchRollView& view);

// Seconds the word starting at `first` is moved by; 0 without an entry.
[[nodiscard]] double word_shift(std::span<const StepValue> shifts, std::uint64_t first) noexcept;

// A note's box: from its first step to the step after its last, moved by its timing shift, 12
// points tall around its mean pitch plus mean edit.
[[nodiscard]] ControlRect note_box(const RollFrame& roll, const PitchEditBuffers& cells,
                                   const NoteSegment& note);

// The first note whose box, 3 points taller above and below, holds the point.
[[nodiscard]] std::optional<NoteSegment> note_at(const RollFrame& roll, const PitchEditBuffers& cells,
                                                 float x, float y);

// The first step of step - 3 .. step + 3 with its cut set whose line lies within 4 points of x.
[[nodiscard]] std::optional<std::uint64_t> cut_near(const RollFrame& roll, const PitchEditBuffers& cells,
                                                    std::uint64_t step, float x);

// Playhead positions in beats; none while that transport is stopped.
struct Playheads {
    std::optional<double> host;
    std::optional<double> preview;
};

// Paints the roll: rows in the key, beat and bar lines, note boxes with their gain, mute, timing
// band and word-effect badge, cuts, both pitch lines, the playheads, and the empty-roll text when
// no note lies in view. Note names go into `names` (the column left of the roll).
void draw_roll(const Painter& painter, const Theme& theme, const RollFrame& roll,
               const PitchEditBuffers& cells, const NoteMap& key, std::span<const std::uint64_t> selection,
               const Playheads& heads, const ControlRect& names);

}  // namespace keld
