#pragma once
// The PITCH EDIT roll's window onto the take, without drawing: which beats and notes it shows,
// how steps and notes map to points, and how FOLLOW, zoom, the wheel, panning and the two
// scrollbars move it. [thread-safe] for everything below: plain values in, plain values out.

#include <atomic>
#include <cstdint>
#include <span>

#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr float ROLL_LOW_NOTE = 24.0f;  // the vertical range always lies within these
inline constexpr float ROLL_HIGH_NOTE = 96.0f;
inline constexpr float ROLL_MIN_BEATS = 2.0f;
inline constexpr float ROLL_MAX_BEATS = 256.0f;
inline constexpr float ROLL_MIN_HALF = 4.0f;
inline constexpr float ROLL_MAX_HALF = 30.0f;
inline constexpr float ROLL_SONG_BEATS = 4096.0f;  // the cells' end

struct PitchRollView {
    float start = 0.0f;    // beats at the roll's left edge
    float width = 32.0f;   // beats across the roll
    bool manual = false;   // off: the vertical range fits the sung notes in view every frame
    float centre = 62.0f;  // MIDI note in the middle
    float half = 10.0f;    // semitones from the centre to either edge
};

// Steps of the view: floor(start x 16) .. floor((start + width) x 16), clamped to the cells.
struct StepSpan {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
[[nodiscard]] StepSpan view_steps(const PitchRollView& view) noexcept;

// The fitted range of the captured pitch in `steps`: centre on the middle of the lowest and
// highest sung pitch (rounded), half = max(spread / 2 + 4, 7); 52..72 when nothing is sung.
void fit_vertical(PitchRollView& view, std::span<const std::atomic<float>> captured, StepSpan steps) noexcept;

// The centre clamped so the range stays within ROLL_LOW_NOTE..ROLL_HIGH_NOTE.
[[nodiscard]] float clamp_centre(float centre, float half) noexcept;

// Points of the roll rectangle for steps, beats and notes, and back.
[[nodiscard]] float beat_x(const PitchRollView& view, const ControlRect& roll, double beat) noexcept;
[[nodiscard]] float step_x(const PitchRollView& view, const ControlRect& roll, double step) noexcept;
[[nodiscard]] float note_y(const PitchRollView& view, const ControlRect& roll, float note) noexcept;
[[nodiscard]] double x_beat(const PitchRollView& view, const ControlRect& roll, float x) noexcept;
[[nodiscard]] float y_note(const PitchRollView& view, const ControlRect& roll, float y) noexcept;
// floor(beat at x x 16) within the cells.
[[nodiscard]] std::uint64_t x_step(const PitchRollView& view, const ControlRect& roll, float x) noexcept;

// FOLLOW: a position before the view or past 90 % of it moves the start to 10 % before it.
void follow_position(PitchRollView& view, double beats) noexcept;

// Horizontal zoom to factor x width (within 2..256 beats) about `pivot` beats.
void zoom_beats(PitchRollView& view, float factor, double pivot) noexcept;
// The Zoom tool: a click zooms in about (pivot beat, pointer note); a secondary click zooms out
// about the view's middle. Both make the vertical range manual.
void zoom_in_at(PitchRollView& view, double pivot, float note) noexcept;
void zoom_out(PitchRollView& view) noexcept;

struct WheelInput {
    float dx = 0.0f, dy = 0.0f;  // points; dy positive upward
    bool ctrl = false, alt = false, shift = false;
    double pivot = 0.0;  // beat under the pointer (the view's middle off the roll)
};
// The wheel over the roll: ctrl zooms time, alt zooms notes, shift (or a mostly horizontal
// wheel) scrolls time, else it scrolls notes. Nothing below 0.1 points. True when it scrolled
// time, which switches FOLLOW off.
bool wheel_view(PitchRollView& view, const WheelInput& in) noexcept;

// Panning from an anchor taken at the press: time by the horizontal movement over the roll's
// width, notes by the vertical movement over its height; makes the vertical range manual.
struct PanAnchor {
    float x = 0.0f, y = 0.0f;
    float start = 0.0f;
    float centre = 0.0f;
};
void pan_view(PitchRollView& view, const PanAnchor& anchor, float x, float y,
              const ControlRect& roll) noexcept;

// The horizontal scrollbar over `content` beats: the thumb's width and left offset in a track of
// `track` points.
[[nodiscard]] float content_beats(const PitchRollView& view, double content_end) noexcept;
struct Thumb {
    float size = 0.0f;
    float offset = 0.0f;
};
[[nodiscard]] Thumb hbar_thumb(const PitchRollView& view, float content, float track) noexcept;
// A press on the track outside the thumb at `offset` points from the track's start.
void hbar_jump(PitchRollView& view, float content, float track, float offset) noexcept;
// A drag of `moved` points from an anchor start.
void hbar_drag(PitchRollView& view, float content, float track, float anchor_start, float moved) noexcept;
[[nodiscard]] Thumb vbar_thumb(const PitchRollView& view, float track) noexcept;
void vbar_drag(PitchRollView& view, float track, float anchor_centre, float moved) noexcept;

// Beats (step / 16) of the last sung step found testing 65,535, 65,519, 65,503 ... downward in
// strides of 16; 0 when none is.
[[nodiscard]] double last_voiced_beat(std::span<const std::atomic<float>> captured) noexcept;

}  // namespace keld
