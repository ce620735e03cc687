/*
 * Paints the visible part of a take as a piano roll and answers hit tests on it. notes_in_view
 * derives note segments from the captured pitch and the cuts, while drawing and note_at read the
 * list carried in the RollFrame. Painting and picking both take a note's rectangle from note_box,
 * so a note is hit where it is shown, with its time shift and pitch edit included. The cells are
 * only read, one relaxed atomic load at a time, so a frame is not a consistent snapshot if they
 * change meanwhile.
 */
#include "keld/editor/pitchedit/pitch_roll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/vec2.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr FitFont NAME_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont SMALL_FONT{FontFamily::Proportional, 8.0f};
constexpr FitFont LABEL_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont EMPTY_FONT{FontFamily::Proportional, 12.5f};
constexpr std::string_view EMPTY_TEXT =
    "Turn on CAPTURE and play your song: the sung pitch shows up here as notes.\nThen use the tools above: "
    "select and drag notes, draw pitch, mute, slice, change volume or listen.";
constexpr float BREAK_SEMITONES = 4.0f;  // a pitch line breaks at a larger jump

// The second modulo folds negative notes into 0 to 11, as % keeps the sign: -1 gives -1, then 11,
// then 11.
bool in_key(const NoteMap& key, int note) {
    return key[static_cast<std::size_t>(((note % 12) + 12) % 12)] == NOTE_SNAP;
}

void draw_rows(const Painter& painter, const Theme& theme, const RollFrame& roll, const NoteMap& key,
               const ControlRect& names) {
    ImDrawList& dl = *painter.draw_list;
    const ControlRect& r = roll.rect;
    const float bottom = roll.view.centre - roll.view.half, top = roll.view.centre + roll.view.half;
    // Pixels per semitone. The floor on the divisor prevents a division by zero when the view has
    // no height.
    const float row_height = r.height() / std::max(top - bottom, 0.001f);
    for (int n = static_cast<int>(std::floor(bottom)); n <= static_cast<int>(std::ceil(top)); ++n) {
        const float yc = note_y(roll.view, r, static_cast<float>(n));
        // Clamping leaves y1 <= y0 for a row wholly outside the roll, which skips its fill below.
        const float y0 = std::max(yc - row_height / 2, r.y0), y1 = std::min(yc + row_height / 2, r.y1);
        const bool key_row = in_key(key, n);
        if (y1 > y0 && key_row) dl.AddRectFilled(v2(r.x0, y0), v2(r.x1, y1), im_color(theme[ACCENT_1], 10));
        // Tests the unclamped lower edge, so a row cut off by the roll's border does not draw a
        // false divider along it.
        if (yc + row_height / 2 <= r.y1 && yc + row_height / 2 >= r.y0)
            dl.AddLine(v2(r.x0, yc + row_height / 2), v2(r.x1, yc + row_height / 2),
                       im_color(theme[EDGES], 40));
        // Names appear only when rows are taller than the 9 px font, and 5 px inside the border,
        // so they neither overlap nor get cut.
        if (row_height > 9.0f && yc >= r.y0 + 5.0f && yc <= r.y1 - 5.0f)
            painter_fit_text_owned(painter, names.x0 + 4.0f, yc, {0, 1}, midi_note_name(n), NAME_FONT,
                                   key_row ? theme[TEXT] : theme[TEXT_DIM]);
    }
}

void draw_beats(const Painter& painter, const Theme& theme, const RollFrame& roll) {
    ImDrawList& dl = *painter.draw_list;
    const ControlRect& r = roll.rect;
    // Up to 64 beats wide every beat gets a line; beyond that only the bar lines remain.
    const int stride = roll.view.width <= 64.0f ? 1 : 4;
    int beat = static_cast<int>(std::floor(roll.view.start));
    // Rounds down to a multiple of the stride, also below zero: beat -3 with stride 4 has
    // remainder 1 and becomes -4. Without it, a stride of 4 could step past every bar line.
    beat -= ((beat % stride) + stride) % stride;
    for (; beat <= static_cast<int>(std::ceil(roll.view.start + roll.view.width)); beat += stride) {
        const float x = beat_x(roll.view, r, beat);
        if (x < r.x0 || x > r.x1) continue;
        const bool bar = beat % 4 == 0;
        dl.AddLine(v2(x, r.y0), v2(x, r.y1), im_color(theme[EDGES], bar ? 120 : 45));
        // Bars count from 1: beat 0 is bar 1, beat 8 is bar 3.
        if (bar)
            painter_fit_text_display(painter, x + 3.0f, r.y0 + 8.0f, {0, 1}, beat / 4 + 1, LABEL_FONT,
                                     theme[TEXT_DIM]);
    }
}

// The diagonals start one box height to the left so that the upper left corner is filled too. The
// clip trims the overhang and is intersected with the current one, which keeps the hatch inside
// the roll.
void draw_hatch(ImDrawList& dl, const ControlRect& b, ImU32 c) {
    dl.PushClipRect(v2(b.x0, b.y0), v2(b.x1, b.y1), true);
    for (float x = b.x0 - b.height(); x < b.x1; x += 6.0f)
        dl.AddLine(v2(x, b.y1), v2(x + b.height(), b.y0), c);
    dl.PopClipRect();
}

void draw_note(const Painter& painter, const Theme& theme, const RollFrame& roll,
               const PitchEditBuffers& cells, const NoteSegment& n, bool selected) {
    ImDrawList& dl = *painter.draw_list;
    const ControlRect b = note_box(roll, cells, n);
    const float edit = note_mean_edit(cells, n);
    const auto gain = note_gain(cells, n);
    const bool muted = note_muted(cells, n);
    const Rgba fill = std::abs(edit) > 0.01f ? theme[ACCENT_2] : theme[ACCENT_1];
    // Mute wins over gain. Otherwise opacity follows gain within 40 to 200: a gain of -12 gives
    // 42, -20 gives 10 and is raised to 40, and 0 gives 90, the same as no gain at all.
    const auto alpha =
        static_cast<std::uint8_t>(muted  ? 25
                                  : gain ? static_cast<int>(std::clamp(4.0f * *gain + 90.0f, 40.0f, 200.0f))
                                         : 90);
    dl.AddRectFilled(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(fill, alpha), 3.0f);
    if (selected)
        dl.AddRect(v2(b.x0, b.y0), v2(b.x1, b.y1), im_color(theme[TEXT]), 3.0f, 0, 2.5f);
    else
        dl.AddRect(v2(b.x0, b.y0), v2(b.x1, b.y1), muted ? im_color(fill, 110) : im_color(fill), 3.0f, 0,
                   1.0f);
    if (muted) {
        draw_hatch(dl, b, im_color(theme[TEXT_DIM], 120));
        // Below 0.05 the one-decimal text could only read as zero, so it is left out, as are
        // labels on boxes too narrow for them.
        if (b.width() > 12.0f)
            painter_fit_text(painter, b.x0 + 4.0f, b.cy(), {0, 1}, "M", SMALL_FONT, theme[TEXT]);
    } else if (gain && std::abs(*gain) >= 0.05f && b.width() > 34.0f) {
        painter_fit_text_owned(painter, b.x0 + 4.0f, b.cy(), {0, 1}, fmt::format("{:+.1f}", *gain),
                               SMALL_FONT, theme[TEXT]);
    }

    const double shift = word_shift(roll.shifts, n.first);
    // The shift is in seconds; under half a millisecond the label would round to 0. The box is
    // already shifted, so the strip runs from the captured start to the box's left edge, and min
    // and max let it point either way.
    if (std::abs(shift) >= 0.0005) {
        const float from = step_x(roll.view, roll.rect, static_cast<double>(n.first));
        dl.AddRectFilled(v2(std::min(from, b.x0), b.y1 + 1.0f), v2(std::max(from, b.x0), b.y1 + 3.0f),
                         im_color(theme[TEXT_DIM], 90));
        painter_fit_text_owned(painter, b.x0 + 2.0f, b.y1 + 6.0f, {0, 0},
                               fmt::format("{:+.0f} ms", shift * 1000.0), SMALL_FONT, theme[TEXT_DIM]);
    }

    // Word effects are looked up at the note's first step; the bound check guards the array index.
    const std::uint16_t fx =
        n.first < PITCH_EDIT_STEPS ? cells.word_fx[n.first].load(std::memory_order_relaxed) : 0;
    if (fx != 0) {
        const std::string badge = word_fx_badge(fx);
        // Width is estimated at 6.2 px per character plus padding, and grows with the box up to 40
        // px. A two-character badge needs 22.4 px: it gets that on a 10 px box, 30 on a 30 px box
        // and 40 on a 100 px one.
        const float w = std::max(6.2f * static_cast<float>(badge.size()) + 10.0f, std::min(b.width(), 40.0f));
        const float y0 = b.y0 - 15.0f;
        dl.AddRectFilled(v2(b.x0, y0), v2(b.x0 + w, y0 + 13.0f), im_color(theme[HIGHLIGHT], 170), 3.0f);
        painter_fit_text(painter, b.x0 + 5.0f, y0 + 6.5f, {0, 1}, badge, NAME_FONT, theme[SCREENS]);
    }
}

// Cuts are drawn at their captured time, without word shifts. The loop includes the last step and
// indexes unchecked, so it relies on view_steps staying within the cells.
void draw_cuts(ImDrawList& dl, const Theme& theme, const RollFrame& roll, const PitchEditBuffers& cells) {
    const StepSpan steps = view_steps(roll.view);
    for (std::uint64_t s = steps.first; s <= steps.last; ++s) {
        if (cells.cut[s].load(std::memory_order_relaxed) == 0) continue;
        const float x = step_x(roll.view, roll.rect, static_cast<double>(s));
        dl.AddLine(v2(x, roll.rect.y0), v2(x, roll.rect.y1), im_color(theme[HIGHLIGHT], 90));
        dl.AddCircleFilled(v2(x, roll.rect.y0 + 3.0f), 2.5f, im_color(theme[HIGHLIGHT], 90));
    }
}

// One polyline of the captured (edited false) or edited pitch over the steps in view.
void draw_pitch_line(ImDrawList& dl, const RollFrame& roll, const PitchEditBuffers& cells, bool edited,
                     ImU32 c, float thickness) {
    const StepSpan steps = view_steps(roll.view);
    ImVector<ImVec2> points;
    float previous = 0.0f;
    // Ends the current run. A lone point makes no line and is dropped, but the list is emptied
    // either way so that the next run starts fresh.
    const auto flush = [&] {
        if (points.Size >= 2) dl.AddPolyline(points.Data, points.Size, c, 0, thickness);
        points.resize(0);
    };
    for (std::uint64_t s = steps.first; s <= steps.last; ++s) {
        const float sung = cells.captured[s].load(std::memory_order_relaxed);
        // Written as a negation so that NaN also counts as unvoiced and breaks the line.
        if (!(sung > 0.0f)) {
            flush();
            continue;
        }
        float p = sung;
        if (edited) {
            // A non-finite edit leaves the sung pitch as it is, so the edited line lies on the
            // captured one there.
            const float e = cells.edit[s].load(std::memory_order_relaxed);
            if (std::isfinite(e)) p += e;
        }
        // Compares the pitch being drawn, so an edit can open or close a gap. previous is read
        // only once the run has a point.
        if (points.Size > 0 && std::abs(p - previous) > BREAK_SEMITONES) flush();
        // The half step puts the point at the centre of its step.
        points.push_back(
            v2(step_x(roll.view, roll.rect, static_cast<double>(s) + 0.5), note_y(roll.view, roll.rect, p)));
        previous = p;
    }
    flush();
}

void draw_playhead(ImDrawList& dl, const RollFrame& roll, std::optional<double> beat, Rgba c) {
    if (!beat) return;
    const float x = beat_x(roll.view, roll.rect, *beat);
    if (x >= roll.rect.x0 && x <= roll.rect.x1)
        dl.AddLine(v2(x, roll.rect.y0), v2(x, roll.rect.y1), im_color(c), 2.0f);
}

}  // namespace

std::vector<NoteSegment> notes_in_view(const PitchEditBuffers& cells, const PitchRollView& view) {
    const StepSpan steps = view_steps(view);
    return find_note_segments(cells.captured, cells.cut, steps.first, steps.last);
}

// Binary search, so shifts must be sorted by step. Only an entry exactly at a note's first step
// counts; otherwise the shift is 0 seconds.
double word_shift(std::span<const StepValue> shifts, std::uint64_t first) noexcept {
    const auto step_of = [](const StepValue& v) { return std::uint64_t{std::get<0>(v)}; };
    const auto it = std::ranges::lower_bound(shifts, first, {}, step_of);
    return it != shifts.end() && step_of(*it) == first ? static_cast<double>(std::get<1>(*it)) : 0.0;
}

ControlRect note_box(const RollFrame& roll, const PitchEditBuffers& cells, const NoteSegment& note) {
    // Seconds to beats, then 16 steps per beat: 0.5 s at tempo 120 is one beat, or 16 steps.
    const double shift_steps = word_shift(roll.shifts, note.first) * roll.tempo / 60.0 * 16.0;
    const float x0 = step_x(roll.view, roll.rect, static_cast<double>(note.first) + shift_steps);
    // last is inclusive, so the right edge is the start of the step after it.
    const float x1 = step_x(roll.view, roll.rect, static_cast<double>(note.last + 1) + shift_steps);
    const float y = note_y(roll.view, roll.rect, note.mean + note_mean_edit(cells, note));
    return {x0, y - NOTE_BOX_HEIGHT / 2, x1, y + NOTE_BOX_HEIGHT / 2};
}

std::optional<NoteSegment> note_at(const RollFrame& roll, const PitchEditBuffers& cells, float x, float y) {
    for (const NoteSegment& n : roll.notes) {
        const ControlRect b = note_box(roll, cells, n);
        // The right edge is excluded so that touching notes do not both claim it; 3 px of slack
        // above and below makes the thin box easier to hit. The first match in list order wins.
        if (x >= b.x0 && x < b.x1 && y >= b.y0 - 3.0f && y < b.y1 + 3.0f) return n;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> cut_near(const RollFrame& roll, const PitchEditBuffers& cells,
                                      std::uint64_t step, float x) {
    // The step is unsigned, so subtracting 3 from a smaller value would wrap around.
    const std::uint64_t from = step < 3 ? 0 : step - 3;
    // A cut must be within three steps and also under 4 px away. The lowest matching step is
    // returned, not the nearest.
    for (std::uint64_t s = from; s <= std::min<std::uint64_t>(step + 3, LAST_PITCH_STEP); ++s)
        if (cells.cut[s].load(std::memory_order_relaxed) != 0 &&
            std::abs(step_x(roll.view, roll.rect, static_cast<double>(s)) - x) < 4.0f)
            return s;
    return std::nullopt;
}

void draw_roll(const Painter& painter, const Theme& theme, const RollFrame& roll,
               const PitchEditBuffers& cells, const NoteMap& key, std::span<const std::uint64_t> selection,
               const Playheads& heads, const ControlRect& names) {
    ImDrawList& dl = *painter.draw_list;
    // Rows need a clip that reaches over the name column; everything after them is clipped to the
    // roll alone. Layers go from back to front, with the playheads above the notes and pitch
    // lines.
    dl.PushClipRect(v2(names.x0, roll.rect.y0), v2(roll.rect.x1, roll.rect.y1), true);
    draw_rows(painter, theme, roll, key, names);
    dl.PopClipRect();
    dl.PushClipRect(v2(roll.rect.x0, roll.rect.y0), v2(roll.rect.x1, roll.rect.y1), true);
    draw_beats(painter, theme, roll);
    for (const NoteSegment& n : roll.notes)
        draw_note(painter, theme, roll, cells, n, is_selected(selection, n.first));
    draw_cuts(dl, theme, roll, cells);
    draw_pitch_line(dl, roll, cells, false, im_color(theme[TEXT], 90), 1.0f);
    draw_pitch_line(dl, roll, cells, true, im_color(theme[ACCENT_2]), 2.0f);
    draw_playhead(dl, roll, heads.host, HOST_PLAYHEAD);
    draw_playhead(dl, roll, heads.preview, PREVIEW_PLAYHEAD);
    if (roll.notes.empty()) {
        // Each half is centred on its own line, so EMPTY_TEXT must keep its newline: without one,
        // both calls would draw the whole text.
        const auto nl = EMPTY_TEXT.find('\n');
        painter_fit_text(painter, roll.rect.cx(), roll.rect.cy() - 9.0f, {1, 1}, EMPTY_TEXT.substr(0, nl),
                         EMPTY_FONT, theme[TEXT_DIM]);
        painter_fit_text(painter, roll.rect.cx(), roll.rect.cy() + 9.0f, {1, 1}, EMPTY_TEXT.substr(nl + 1),
                         EMPTY_FONT, theme[TEXT_DIM]);
    }
    dl.PopClipRect();
}

}  // namespace keld
