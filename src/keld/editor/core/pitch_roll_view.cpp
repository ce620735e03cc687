/*
 * Maps the roll's beats and notes to points and back, and moves the visible window for playback,
 * zoom, wheel, panning and scrollbars. Everything works on the PitchRollView passed in, and
 * nothing is kept between calls. Time runs at 16 steps to the beat. Code that changes the vertical
 * range settles the half first and then passes the centre through clamp_centre, because the
 * centres allowed depend on the half. Vertical moves by hand also set manual, while fit_vertical
 * leaves that flag alone.
 */
#include "keld/editor/core/pitch_roll_view.h"

#include <algorithm>
#include <cmath>

namespace keld {

namespace {

constexpr std::uint64_t LAST_STEP = 65535;
constexpr float NOTE_SPAN = ROLL_HIGH_NOTE - ROLL_LOW_NOTE;  // 72

std::uint64_t beat_step(double beats) noexcept {
    const double s = std::floor(beats * 16.0);
    // Written as a negated comparison so that NaN ends up at step 0 together with negative beats.
    if (!(s > 0.0)) return 0;
    // The limit is tested before the cast, since converting a double too large for the integer
    // type is undefined. Beat 4096 gives 65536 and is held at 65535.
    return s >= static_cast<double>(LAST_STEP) ? LAST_STEP : static_cast<std::uint64_t>(s);
}

}  // namespace

StepSpan view_steps(const PitchRollView& view) noexcept {
    // The last step is inclusive: start 0 and width 32 give 0..512. The sum is made in double so
    // that a far start doesn't lose the fraction.
    return {beat_step(view.start), beat_step(static_cast<double>(view.start) + view.width)};
}

float clamp_centre(float centre, float half) noexcept {
    const float lo = ROLL_LOW_NOTE + half, hi = ROLL_HIGH_NOTE - half;
    // std::clamp needs its bounds in order, and a half above 36 would cross them. The centre then
    // rests at 60, the middle of the range.
    return lo <= hi ? std::clamp(centre, lo, hi) : (ROLL_LOW_NOTE + ROLL_HIGH_NOTE) / 2;
}

void fit_vertical(PitchRollView& view, std::span<const std::atomic<float>> captured,
                  StepSpan steps) noexcept {
    float lowest = 0.0f, highest = 0.0f;
    bool any = false;
    for (std::uint64_t s = steps.first; s <= steps.last && s < captured.size(); ++s) {
        const float p = captured[s].load(std::memory_order_relaxed);
        // Zero marks a step without pitch; the negated test drops NaN too, which would otherwise
        // spoil the minimum and maximum.
        if (!(p > 0.0f)) continue;
        lowest = any ? std::min(lowest, p) : p;
        highest = any ? std::max(highest, p) : p;
        any = true;
    }
    if (!any) lowest = 52.0f, highest = 72.0f;
    // Sung notes from 60 to 70 give a half of 5 + 4 = 9 around 65. A single held note gets the
    // minimum of 7, and the cap of 36 shows the whole range.
    view.half = std::min(std::max((highest - lowest) / 2 + 4.0f, 7.0f), NOTE_SPAN / 2);
    view.centre = clamp_centre(std::round((lowest + highest) / 2), view.half);
}

float beat_x(const PitchRollView& view, const ControlRect& roll, double beat) noexcept {
    // The start is subtracted in double and narrowed afterwards, which keeps late beats from
    // jittering. The lower bound on the width avoids dividing by zero.
    return roll.x0 + static_cast<float>((beat - view.start) / std::max(view.width, 0.001f)) * roll.width();
}

float step_x(const PitchRollView& view, const ControlRect& roll, double step) noexcept {
    return beat_x(view, roll, step / 16.0);
}

float note_y(const PitchRollView& view, const ControlRect& roll, float note) noexcept {
    const float bottom = view.centre - view.half;
    // Screen y grows downward, so notes are measured up from the bottom edge y1. With centre 62
    // and half 10, note 52 sits on y1 and note 72 on y0.
    return roll.y1 - (note - bottom) / std::max(2 * view.half, 0.001f) * roll.height();
}

double x_beat(const PitchRollView& view, const ControlRect& roll, float x) noexcept {
    // Not limited to the roll: an x left of it gives a beat before the start, possibly negative,
    // which x_step turns into step 0 at the lowest.
    return view.start + static_cast<double>(x - roll.x0) / std::max(roll.width(), 1.0f) * view.width;
}

float y_note(const PitchRollView& view, const ControlRect& roll, float y) noexcept {
    const float bottom = view.centre - view.half;
    return bottom + (roll.y1 - y) / std::max(roll.height(), 1.0f) * 2 * view.half;
}

std::uint64_t x_step(const PitchRollView& view, const ControlRect& roll, float x) noexcept {
    return beat_step(x_beat(view, roll, x));
}

void follow_position(PitchRollView& view, double beats) noexcept {
    if (!std::isfinite(beats)) return;
    // With start 0 and width 32 the view holds until beat 28.8; at beat 29 it jumps to start 25.8,
    // so it moves in pages rather than every frame.
    if (view.start > beats || beats > view.start + 0.9 * view.width)
        view.start = static_cast<float>(std::max(0.0, beats - 0.1 * view.width));
}

void zoom_beats(PitchRollView& view, float factor, double pivot) noexcept {
    const float old_width = view.width;
    const float width = std::clamp(factor * old_width, ROLL_MIN_BEATS, ROLL_MAX_BEATS);
    // Keeps the pivot at the same share of the width: start 0, width 32, pivot 8 and factor 0.5
    // give start 4 and width 16, with the pivot still a quarter in. Using the clamped width in the
    // ratio stops the view sliding once the zoom limit is reached.
    view.start = static_cast<float>(std::max(0.0, pivot - (pivot - view.start) * width / old_width));
    view.width = width;
}

void zoom_in_at(PitchRollView& view, double pivot, float note) noexcept {
    const float old_width = view.width;
    const float width = std::max(old_width / 1.6f, ROLL_MIN_BEATS);
    view.start = static_cast<float>(std::max(0.0, pivot - (pivot - view.start) * width / old_width));
    view.width = width;
    view.half = std::max(view.half / 1.3f, ROLL_MIN_HALF);
    // Unlike the beat, which stays under the pointer, the clicked note moves to the middle of the
    // roll as far as the range allows.
    view.centre = clamp_centre(note, view.half);
    view.manual = true;
}

void zoom_out(PitchRollView& view) noexcept {
    const float old_width = view.width;
    const float width = std::min(1.6f * old_width, ROLL_MAX_BEATS);
    // Half of the added width goes to the left: 32 grows to 51.2 and the start moves back 9.6
    // beats. Near the song's beginning it stops at 0 and the rest appears on the right.
    view.start = std::max(0.0f, view.start - (width - old_width) / 2);
    view.width = width;
    view.half = std::min(1.3f * view.half, ROLL_MAX_HALF);
    view.centre = clamp_centre(view.centre, view.half);
    view.manual = true;
}

bool wheel_view(PitchRollView& view, const WheelInput& in) noexcept {
    if (!(std::abs(in.dx) > 0.1f || std::abs(in.dy) > 0.1f)) return false;
    // 100 points upward give 0.7, which zooms in. A very large movement can make this negative,
    // and the clamps on width and half then hold it at their minimum.
    const float f = 1.0f - 0.003f * in.dy;
    // The modifiers are tested in order, so ctrl wins over alt and alt over shift. Zooming time
    // returns false even though it may move the start.
    if (in.ctrl) {
        zoom_beats(view, f, in.pivot);
        return false;
    }
    if (in.alt) {
        view.half = std::clamp(f * view.half, ROLL_MIN_HALF, ROLL_MAX_HALF);
        view.centre = clamp_centre(view.centre, view.half);
        view.manual = true;
        return false;
    }
    const bool sideways = std::abs(in.dx) > std::abs(in.dy);
    if (in.shift || sideways) {
        const float d = sideways ? in.dx : in.dy;
        // Scaled by the width so that a wheel step covers the same share of the roll at any zoom:
        // 50 points over 32 beats move 6.4 beats.
        view.start = std::max(0.0f, view.start - 0.004f * d * view.width);
        return true;
    }
    view.centre = clamp_centre(view.centre + 0.02f * in.dy * view.half / 7.0f, view.half);
    view.manual = true;
    return false;
}

void pan_view(PitchRollView& view, const PanAnchor& anchor, float x, float y,
              const ControlRect& roll) noexcept {
    // Measured from the press and not from the previous frame, so movement past a limit is not
    // lost when the pointer comes back. Dragging right shows earlier beats; dragging down raises
    // the centre, so the notes go with the pointer.
    view.start = std::max(0.0f, anchor.start - (x - anchor.x) / std::max(roll.width(), 1.0f) * view.width);
    view.centre = clamp_centre(anchor.centre + (y - anchor.y) / std::max(roll.height(), 1.0f) * 2 * view.half,
                               view.half);
    view.manual = true;
}

float content_beats(const PitchRollView& view, double content_end) noexcept {
    // Including the view's right edge keeps the thumb inside its track when the view lies beyond
    // the content.
    return std::max({static_cast<float>(content_end) + 16.0f, view.start + view.width, 64.0f});
}

Thumb hbar_thumb(const PitchRollView& view, float content, float track) noexcept {
    Thumb t;
    // The minimum of 24 points shrinks with a very short track, which keeps the clamp's bounds in
    // order. A width of 32 in 64 beats on a 200-point track gives a 100-point thumb.
    t.size = std::clamp(view.width / content * track, std::min(24.0f, track), track);
    t.offset = view.start / std::max(content - view.width, 0.001f) * (track - t.size);
    return t;
}

void hbar_jump(PitchRollView& view, float content, float track, float offset) noexcept {
    const Thumb t = hbar_thumb(view, content, track);
    // Subtracting half the thumb centres it on the press. With 64 beats, width 32, a 200-point
    // track and a 100-point thumb, a press at 150 gives start 32.
    view.start = std::clamp((content - view.width) * (offset - t.size / 2) / std::max(track - t.size, 1.0f),
                            0.0f, content);
}

void hbar_drag(PitchRollView& view, float content, float track, float anchor_start, float moved) noexcept {
    const Thumb t = hbar_thumb(view, content, track);
    const float per_point = std::max(content - view.width, 0.0f) / std::max(track - t.size, 1.0f);
    // Bounded by the song's 4096 beats and not by the content, so a drag can go on past the last
    // note.
    view.start =
        std::clamp(anchor_start + moved * per_point, 0.0f, std::max(ROLL_SONG_BEATS - view.width, 0.0f));
}

Thumb vbar_thumb(const PitchRollView& view, float track) noexcept {
    Thumb t;
    t.size = std::clamp(track * 2 * view.half / NOTE_SPAN, std::min(24.0f, track), track);
    const float top = view.centre + view.half;
    // Offset counts from the top, where the high notes are. Centre 62 and half 10 on a 360-point
    // track give a 100-point thumb at 24 / 52 of the free 260, which is 120.
    t.offset = std::clamp((ROLL_HIGH_NOTE - top) / std::max(NOTE_SPAN - 2 * view.half, 0.001f), 0.0f, 1.0f) *
               (track - t.size);
    return t;
}

void vbar_drag(PitchRollView& view, float track, float anchor_centre, float moved) noexcept {
    const Thumb t = vbar_thumb(view, track);
    view.manual = true;
    // Moving the thumb down lowers the centre, hence the minus.
    view.centre = clamp_centre(
        anchor_centre - moved * std::max(NOTE_SPAN - 2 * view.half, 0.0f) / std::max(track - t.size, 1.0f),
        view.half);
}

double last_voiced_beat(std::span<const std::atomic<float>> captured) noexcept {
    if (captured.empty()) return 0.0;
    // The index is signed so that stepping below 0 ends the loop. A shorter capture starts at its
    // own last step: 1000 steps are tested at 999, 983 and so on.
    for (std::int64_t s = static_cast<std::int64_t>(std::min<std::size_t>(captured.size() - 1, LAST_STEP));
         s >= 0; s -= 16)
        if (captured[static_cast<std::size_t>(s)].load(std::memory_order_relaxed) > 0.0f)
            return static_cast<double>(s) / 16.0;
    return 0.0;
}

}  // namespace keld
