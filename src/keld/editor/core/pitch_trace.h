#pragma once
// Pitch tracks as lines, for the pitch strip and the pitch views: which values draw, where, and
// where the line breaks; and a pitch's text. Pitch values are MIDI note numbers (fractions are
// cents / 100). No Dear ImGui here. [thread-safe]

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace keld {

// Pitches that draw lie strictly between these notes; anything else (NaN, 0) is no pitch.
inline constexpr float PITCH_DRAW_LOW = 20.0f;
inline constexpr float PITCH_DRAW_HIGH = 110.0f;
// A step larger than this (semitones) between two drawn values starts a new piece of line.
inline constexpr float PITCH_TRACE_JUMP = 5.0f;

[[nodiscard]] bool drawable_pitch(float v) noexcept;

// The rectangle a track is drawn in, in points.
struct TraceBox {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};
struct TracePoint {
    float x = 0.0f, y = 0.0f;
    bool operator==(const TracePoint&) const = default;
};
// Where value i sits: x = first_x + i x step_x; the shown half-span reaches `reach` of the box's
// height either side of its middle, and values beyond it are pinned there.
struct TraceLayout {
    TraceBox box;
    float first_x = 0.0f, step_x = 1.0f;
    float reach = 0.5f;
};
// One value a point from the box's left, the shown window filling the box's height.
[[nodiscard]] TraceLayout plot_trace_layout(const TraceBox& box) noexcept;

// The polylines of a track shown as centre +- half: a value that does not draw or lies beyond
// half + 0.5 from the centre breaks the line; a step over 5 semitones from the previous drawn
// value starts a new piece. Pieces of fewer than two points are left out; none at all for a
// half-span of 0 or less.
[[nodiscard]] std::vector<std::vector<TracePoint>> pitch_trace_pieces(std::span<const float> values,
                                                                      const TraceLayout& layout, float centre,
                                                                      float half);

// "A4 +12c": the nearest note with its octave, then the cents off it; "—" for no pitch (0 or
// less, or not a number).
[[nodiscard]] std::string pitch_note_text(float v);

}  // namespace keld
