// Index
// - [SECTION] Layout and memory
// - [SECTION] Header: step count and patterns
// - [SECTION] Cells
// - [SECTION] Card

#include "keld/editor/panels/arp_steps_card.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/perform/step_grid_edit.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

namespace {

// [SECTION] Layout and memory

constexpr FitFont STEPS_TITLE_FONT{FontFamily::Proportional, 10.5f};
constexpr FitFont COUNT_FONT{FontFamily::Proportional, 12.0f};
constexpr FitFont STEPS_LABEL_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont STEP_FONT{FontFamily::Proportional, 8.5f};
constexpr FitFont PITCH_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont MARK_FONT{FontFamily::Proportional, 10.0f};
constexpr float GRID_TOP = 30.0f;  // below the card's top
constexpr float ROW_GAP = 4.0f;
constexpr float BOTTOM_MARGIN = 8.0f;
constexpr float ON_ROW_H = 22.0f, SMALL_ROW_H = 20.0f;
constexpr float PATTERN_W = 78.0f, PATTERN_H = 20.0f, PATTERN_PITCH = 83.0f;
// The signs are only drawn above this width, but the outer thirds of a pitch cell take clicks at
// every width.
constexpr float PITCH_SIGNS_MIN_W = 40.0f;  // narrower pitch cells draw no "-" and "+"
constexpr Rgba LEVEL_3_COLOR{120, 110, 255, 255};

// The rows' tops and bottoms from the card's top T and bottom B.
struct RowSpan {
    float y0, y1;
};
// ON and the three small rows have fixed heights, and LEVEL takes what is left: the card's height
// minus 136. A 200-high card gives LEVEL 64, so the rows run from T + 30 to T + 192, which is B -
// 8. The heights are listed in GridRow order, because the card casts the index straight to a
// GridRow.
std::array<RowSpan, GRID_ROW_COUNT> row_spans(float T, float B) {
    // Four gaps lie between the five rows; there is none after the last.
    const float level_h = B - BOTTOM_MARGIN - (T + GRID_TOP) - ON_ROW_H - 3.0f * SMALL_ROW_H - 4.0f * ROW_GAP;
    // LEVEL never gets less than 1, since level_cell divides by the cell's height. On a card under
    // 137 high the lower rows therefore run past the bottom margin.
    const std::array<float, GRID_ROW_COUNT> heights{ON_ROW_H, std::max(level_h, 1.0f), SMALL_ROW_H,
                                                    SMALL_ROW_H, SMALL_ROW_H};
    std::array<RowSpan, GRID_ROW_COUNT> spans{};
    float y = T + GRID_TOP;
    for (std::size_t r = 0; r < GRID_ROW_COUNT; ++r) {
        spans[r] = {y, y + heights[r]};
        y += heights[r] + ROW_GAP;
    }
    return spans;
}

// The paint stroke lives in the toolkit memory under fixed keys while the button is held.
ImGuiID stroke_key(std::string_view part) {
    return combine_id(ImHashStr("arpstroke"), part);
}
// The defaults give an inactive stroke when nothing has been stored yet. The card calls this only
// while the left button is down, so a stroke can't outlive its press.
PaintStroke load_stroke() {
    ImGuiStorage& m = toolkit_memory();
    return {m.GetBool(stroke_key("active"), false), static_cast<GridRow>(m.GetInt(stroke_key("row"), 0)),
            m.GetFloat(stroke_key("value"), 0.0f)};
}
void store_stroke(const PaintStroke& s) {
    ImGuiStorage& m = toolkit_memory();
    m.SetBool(stroke_key("active"), s.active);
    m.SetInt(stroke_key("row"), static_cast<int>(s.row));
    m.SetFloat(stroke_key("value"), s.value);
}

// Level 5, the accent, takes the default branch, as would any number outside 1 to 4.
Rgba level_color(const Theme& theme, std::uint8_t level) {
    switch (level) {
        case 1:
            return theme[TEXT_DIM];
        case 2:
            return theme[ACCENT_1];
        case 3:
            return LEVEL_3_COLOR;
        case 4:
            return theme[ACCENT_2];
        default:
            return theme[ACCENT_3];
    }
}

// [SECTION] Header: step count and patterns

void header(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& card, int n) {
    const float X = card.x0, T = card.y0, R = card.x1;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    painter_fit_text(painter, X + 10, T + 12, {0, 1}, "STEPS", STEPS_TITLE_FONT, theme[ACCENT_1]);
    // The count stops at 1, which also keeps the card's division by n and its `counter % n` valid.
    if (button_at(ui, {X + 56, T + 3, X + 78, T + 23}, "-", false, {}).clicked)
        set_arp_step_count(setter, state, std::max(n - 1, 1));
    // The upper stop is the grid's capacity, because the cell loop indexes the grid with every
    // step below n.
    if (button_at(ui, {X + 114, T + 3, X + 136, T + 23}, "+", false, {}).clicked)
        set_arp_step_count(setter, state, std::min(n + 1, static_cast<int>(ARP_GRID_STEPS)));
    // Reads the count again instead of showing `n`, which was taken before the two buttons ran.
    painter_fit_text_display(painter, X + 96, T + 13, {1, 1}, arp_step_count(state), COUNT_FONT, theme[TEXT]);
    for (std::size_t i = 0; i < ARP_STEP_PATTERNS.size(); ++i) {
        const float x0 = X + 152 + PATTERN_PITCH * static_cast<float>(i);
        // Draws only the patterns that fit whole, with 8 left at the right edge. On a 700-wide
        // card the sixth button ends at X + 645 and the seventh would end at X + 728, so six are
        // drawn.
        if (x0 + PATTERN_W > R - 8) break;
        if (button_at(ui, {x0, T + 3, x0 + PATTERN_W, T + 3 + PATTERN_H}, ARP_STEP_PATTERNS[i].name, false,
                      {})
                .clicked)
            load_step_pattern(setter, state, ARP_STEP_PATTERNS[i]);
    }
}

// [SECTION] Cells

// One frame of the grid: the working copy, the stroke and what each cell needs to know.
struct GridFrame {
    const Ui& ui;
    EditorState& state;
    ArpGrid32& grid;
    PaintStroke& stroke;
    // Copied before any cell runs, so it stays the same for the whole frame even when a cell
    // starts a stroke.
    bool stroke_before;  // a stroke from an earlier frame is active
    bool button_down;
    ImVec2 pointer;
    bool pointer_valid;
    ImGuiID base;
};

// Mixes in the row, then the step, so the five cells of one column get separate ids. The pitch
// cell derives its "-", "+" and drag remainder ids from this one.
ImGuiID cell_id(const GridFrame& f, GridRow row, std::size_t step) {
    return combine_id(combine_id(f.base, static_cast<std::int32_t>(row)), static_cast<std::int32_t>(step));
}

// Tests the raw pointer position instead of the hover state: while a pressed control is active,
// Dear ImGui doesn't report other items as hovered, and painting has to find exactly those.
// Without a valid mouse position no cell matches.
bool pointer_in(const GridFrame& f, const ControlRect& r) {
    return f.pointer_valid && r.contains(f.pointer);
}

// Paints the cell when the held stroke is on its row, the pointer is over it and the press did not
// begin on it (`own` are the cell's controls).
void paint_if_passed(GridFrame& f, GridRow row, const ControlRect& cell, std::initializer_list<ImGuiID> own,
                     ArpStep& step) {
    // A stroke stays on the row where it began, so a hand that drifts from HOLD into SLIDE changes
    // nothing there.
    if (!f.stroke.active || !f.button_down || f.stroke.row != row || !pointer_in(f, cell)) return;
    // The pressed control stays the active one for the whole drag, and its own click and drag code
    // sets that cell.
    if (std::ranges::find(own, ImGui::GetActiveID()) != own.end()) return;
    paint_cell(step, row, f.stroke.value);
}

// The label numbers steps from 1, for example "Arp step 3 LEVEL", and differs for each control. A
// response may report a click with no pointer on the cell, so code that needs the position must
// check it separately.
ControlResponse cell_control(GridFrame& f, ImGuiID id, const ControlRect& r, std::string label) {
    return learnable_control(f.ui, control_response(id, r, Sense::ClickAndDrag), label);
}

// Handles ON, HOLD and SLIDE, whose cells are plain switches. The first cell flips, and its new
// state becomes the stroke's value, so the cells passed later are set to that state and not
// flipped one by one. Switching step 3 off gives a stroke of 0, which is then painted on steps 4
// and 5 whatever they held.
void flag_cell(GridFrame& f, GridRow row, std::size_t i, const ControlRect& r) {
    ArpStep& step = f.grid[i];
    const ImGuiID id = cell_id(f, row, i);
    const std::string_view name = GRID_ROW_NAMES[static_cast<std::size_t>(row)];
    const ControlResponse resp = cell_control(f, id, r, fmt::format("Arp step {} {}", i + 1, name));
    paint_if_passed(f, row, r, {id}, step);
    // A drag only flips the cell if no stroke was running before this frame. Otherwise a press
    // that had already flipped it would flip it back once the pointer started to move.
    if (resp.clicked || (resp.drag_started && !f.stroke_before)) {
        const bool now = toggle_cell(step, row);
        f.stroke = {true, row, now ? 1.0f : 0.0f};
    }
    if (!resp.hovered) return;
    switch (row) {
        case GridRow::On:
            f.state.hint = fmt::format(
                "Step {}: click = on / off (a rest) \u00b7 hold the click and drag across to switch many",
                i + 1);
            break;
        case GridRow::Hold:
            f.state.hint = fmt::format(
                "Step {} HOLD: keep this note sounding through the next step (no new note) \u00b7 drag "
                "across to "
                "paint",
                i + 1);
            break;
        default:
            f.state.hint = fmt::format(
                "Step {} SLIDE: glide into this step's note (GLIDE sets how fast) \u00b7 drag across to "
                "paint",
                i + 1);
            break;
    }
}

// The height of the pointer in the cell picks the level, and the stroke takes the same value, so
// neighbours are painted with the level last set in the pressed cell.
void level_cell(GridFrame& f, std::size_t i, const ControlRect& r) {
    ArpStep& step = f.grid[i];
    const ImGuiID id = cell_id(f, GridRow::Level, i);
    const ControlResponse resp = cell_control(f, id, r, fmt::format("Arp step {} LEVEL", i + 1));
    paint_if_passed(f, GridRow::Level, r, {id}, step);
    const bool inside = pointer_in(f, r);
    // Dragging out of the cell leaves its level alone; from there the pointer paints other cells.
    if ((resp.clicked || resp.drag_started || resp.dragged) && inside) {
        // Screen y grows downwards, so the fraction is measured from the bottom edge: in a cell 64
        // high, a pointer 16 above the bottom passes 0.25 to the snapping.
        step.vel = arp_level_snapped((r.y1 - f.pointer.y) / r.height());
        f.stroke = {true, GridRow::Level, step.vel};
    } else if (resp.clicked) {
        // A press without the pointer on the cell (a MIDI-bound action) steps the level.
        step.vel = arp_level_stepped(step.vel);
    }
    if (resp.hovered)
        f.state.hint = fmt::format(
            "Step {} level {} of 5 ({:.0f}%) \u00b7 click or drag up / down (5 = accent) \u00b7 drag across "
            "to paint",
            i + 1, arp_level_number(step.vel), step.vel * 100.0f);
}

// Three controls share the cell: "-" on the left third, "+" on the right third and a drag area
// between them. All three ids go to paint_if_passed, so a press on any of them keeps the stroke
// from painting its own cell.
void pitch_cell(GridFrame& f, std::size_t i, const ControlRect& r) {
    ArpStep& step = f.grid[i];
    const int t = arp_step_pitch(step);
    const ImGuiID id = cell_id(f, GridRow::Pitch, i);
    const ImGuiID minus_id = combine_id(id, "-"), plus_id = combine_id(id, "+");
    const float third = r.width() / 3.0f;
    const ControlRect minus_r{r.x0, r.y0, r.x0 + third, r.y1}, plus_r{r.x1 - third, r.y0, r.x1, r.y1};
    const ControlRect mid_r{minus_r.x1, r.y0, plus_r.x0, r.y1};
    const ControlResponse minus =
        cell_control(f, minus_id, minus_r, fmt::format("Arp step {} pitch -", i + 1));
    const ControlResponse plus = cell_control(f, plus_id, plus_r, fmt::format("Arp step {} pitch +", i + 1));
    const ControlResponse mid = cell_control(f, id, mid_r, fmt::format("Arp step {} PITCH", i + 1));
    paint_if_passed(f, GridRow::Pitch, r, {id, minus_id, plus_id}, step);

    // A right-click or a long touch on any third lowers the pitch, even on "+". It starts no
    // stroke, as the condition further down leaves it out.
    const bool right = minus.secondary_clicked || plus.secondary_clicked || mid.secondary_clicked ||
                       minus.long_touched || plus.long_touched || mid.long_touched;
    // One condition covers both causes, so a frame that reports both still goes down by a single
    // step.
    if (minus.clicked || right) set_arp_step_pitch(step, arp_pitch_down(t));
    if (plus.clicked) set_arp_step_pitch(step, arp_pitch_up(t));
    if (mid.dragged) {
        ImGuiStorage& memory = toolkit_memory();
        const ImGuiID rem_key = combine_id(id, "rem");
        // Moving up gives a negative `dy`, so subtracting it makes the distance grow upwards: a
        // stored 3 and a `dy` of -5 give 8. The part not yet used is kept per step, so slow drags
        // add up over several frames.
        const float remainder = memory.GetFloat(rem_key, 0.0f) - mid.dy;
        const PitchDrag drag = arp_pitch_drag(t, remainder);
        // An unchanged remainder means no distance was turned into pitch, so the step isn't
        // written.
        if (drag.remainder != remainder) set_arp_step_pitch(step, drag.pitch);
        memory.SetFloat(rem_key, drag.remainder);
    }
    if (mid.double_clicked) set_arp_step_pitch(step, 0);
    // Comes after every edit above, so the stroke carries the pitch the cell ended up with,
    // including the 0 from a double-click.
    if (minus.clicked || plus.clicked || mid.clicked || mid.drag_started || mid.dragged)
        f.stroke = {true, GridRow::Pitch, static_cast<float>(arp_step_pitch(step))};

    if (mid.hovered)
        f.state.hint = fmt::format(
            "Step {} pitch {:+} semitones (+12 = an octave up) \u00b7 click - / + \u00b7 drag up / down "
            "\u00b7 "
            "right-click = down \u00b7 double-click = 0 \u00b7 drag across to paint",
            i + 1, arp_step_pitch(step));
    else if (minus.hovered || plus.hovered)
        f.state.hint = fmt::format(
            "Step {} pitch {:+}: click - / + (one semitone) \u00b7 drag up / down on the middle \u00b7 "
            "double-click = 0",
            i + 1, t);
}

// Runs after the cell's input has been handled and reads the working copy, so a click or a painted
// value shows in the same frame.
void draw_cell(const Painter& painter, const Theme& theme, GridRow row, const ArpStep& step, std::size_t i,
               const ControlRect& r, bool playing) {
    ImDrawList& dl = *painter.draw_list;
    const ImVec2 a = v2(r.x0, r.y0), b = v2(r.x1, r.y1);
    switch (row) {
        case GridRow::On: {
            // The playing step is white even when it is a rest; only the number's color then tells
            // the two apart.
            const Rgba fill = playing   ? Rgba{255, 255, 255, 255}
                              : step.on ? theme[ACCENT_2]
                                        : theme[PANELS_RAISED];
            dl.AddRectFilled(a, b, im_color(fill), 4.0f);
            // Outlines steps 1, 5, 9 and so on, to mark groups of four.
            if (i % 4 == 0) dl.AddRect(a, b, im_color(with_alpha(theme[TEXT], 60)), 4.0f, 0, 1.0f);
            painter_fit_text_display(painter, r.cx(), r.cy(), {1, 1}, i + 1, STEP_FONT,
                                     step.on ? Rgba{0, 0, 0, 255} : theme[TEXT_DIM]);
            break;
        }
        case GridRow::Level: {
            dl.AddRectFilled(a, b, im_color(theme[BACKGROUND_BOTTOM]), 3.0f);
            for (int k = 1; k <= 4; ++k) {
                const float y = r.y1 - LEVEL_STEP * static_cast<float>(k) * r.height();
                dl.AddLine(v2(r.x0 + 2, y), v2(r.x1 - 2, y), im_color(with_alpha(theme[EDGES], 40)), 1.0f);
            }
            // A rest shows no bar, but its level stays in the step and appears again when the step
            // is switched on.
            if (step.on) {
                // std::clamp would pass a NaN through, as its comparisons are false, and the
                // rectangle would get a NaN corner.
                const float v = std::clamp(std::isnan(step.vel) ? 0.0f : step.vel, 0.0f, 1.0f);
                dl.AddRectFilled(v2(r.x0 + 2, r.y1 - v * r.height()), v2(r.x1 - 2, r.y1),
                                 im_color(with_alpha(level_color(theme, arp_level_number(step.vel)), 220)),
                                 2.0f);
            }
            break;
        }
        case GridRow::Pitch: {
            const int t = arp_step_pitch(step);
            dl.AddRectFilled(
                a, b, im_color(t != 0 ? with_alpha(theme[ACCENT_3], 70) : theme[BACKGROUND_BOTTOM]), 3.0f);
            painter_fit_text_owned(painter, r.cx(), r.cy(), {1, 1}, t != 0 ? fmt::format("{:+}", t) : "0",
                                   PITCH_FONT, theme[t != 0 ? TEXT : TEXT_DIM]);
            if (r.width() > PITCH_SIGNS_MIN_W) {
                const float third = r.width() / 3.0f;
                painter_fit_text(painter, r.x0 + third * 0.5f, r.cy(), {1, 1}, "-", MARK_FONT,
                                 theme[TEXT_DIM]);
                painter_fit_text(painter, r.x1 - third * 0.5f, r.cy(), {1, 1}, "+", MARK_FONT,
                                 theme[TEXT_DIM]);
            }
            break;
        }
        case GridRow::Hold:
        case GridRow::Slide: {
            const bool on = row == GridRow::Hold ? step.tie : step.glide;
            dl.AddRectFilled(a, b, im_color(on ? with_alpha(theme[ACCENT_1], 150) : theme[BACKGROUND_BOTTOM]),
                             3.0f);
            if (on)
                painter_fit_text(painter, r.cx(), r.cy(), {1, 1}, row == GridRow::Hold ? "-" : "/", MARK_FONT,
                                 theme[TEXT]);
            break;
        }
    }
}

// Indexed by row, so the order must match GridRow and GRID_ROW_NAMES.
constexpr std::array<std::string_view, GRID_ROW_COUNT> ROW_LABEL_HINTS{
    "Click ON to switch every step on", "Click LEVEL to set every step to level 4",
    "Click PITCH to set every step back to 0", "Click HOLD to clear every hold",
    "Click SLIDE to clear every slide"};

// The label sits left of the first cell, from X + 4 to X + 66. It is handled before its row's
// cells, so a reset is drawn in the same frame, and it joins the card's single commit because it
// edits the working copy.
void row_label(GridFrame& f, GridRow row, const ControlRect& area, float X) {
    const auto r = static_cast<std::size_t>(row);
    const ImGuiID id = combine_id(combine_id(area_id(), "arprowlab"), static_cast<std::int32_t>(r));
    const ControlResponse resp =
        learnable_control(f.ui, control_response(id, {X + 4, area.y0, X + 66, area.y1}, Sense::Click),
                          fmt::format("Arp {} row reset", GRID_ROW_NAMES[r]));
    if (resp.clicked) reset_grid_row(f.grid, row);
    painter_fit_text(ui_painter(f.ui), X + 10, area.cy(), {0, 1}, GRID_ROW_NAMES[r], STEPS_LABEL_FONT,
                     current_palette()[resp.hovered ? TEXT : TEXT_DIM]);
    if (resp.hovered) f.state.hint = ROW_LABEL_HINTS[r];
}

}  // namespace

// [SECTION] Card

void arp_steps_card(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& card) {
    header(ui, setter, state, card, arp_step_count(state));
    // After the header: a pattern loaded this frame shows in the same frame.
    const int n = arp_step_count(state);
    // Reading the grid only now matters for a pattern loaded by the header: with an older copy,
    // the commit below could put the previous steps back. `start` keeps the unedited values for
    // that commit to compare with.
    ArpGrid32 grid = read_arp_grid(state);
    const ArpGrid32 start = grid;

    const bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    // With the button up, the frame begins without a stroke, whatever the memory still holds.
    PaintStroke stroke = down ? load_stroke() : PaintStroke{};
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // Filled by position, so this order must follow the fields of GridFrame. `stroke.active` is
    // passed by value and becomes `stroke_before`.
    GridFrame f{ui,
                state,
                grid,
                stroke,
                stroke.active,
                down,
                pointer,
                ImGui::IsMousePosValid(&pointer),
                combine_id(area_id(), "arpcell")};

    const float X = card.x0, R = card.x1;
    const auto spans = row_spans(card.y0, card.y1);
    // The cells share the width between X + 70 and R - 10. A 720-wide card with 16 steps gives 40
    // each, drawn 38 wide with a gap of 2, which is too narrow for the pitch signs.
    const float w = (R - 10.0f - (X + 70.0f)) / static_cast<float>(n);
    // The counter only picks the column to highlight and no other data depends on it, so relaxed
    // order is enough.
    const std::int64_t counter = state.shared->arp_step.load(std::memory_order_relaxed);
    const bool arp_on = [&] {
        const auto ref = find_param(state, "arp_on");
        return ref && ref->param->unmodulated_plain() > 0.5f;
    }();
    // The counter can run past the grid, so it is wrapped: 18 with 16 steps highlights index 2,
    // the third column. -1 matches no column, which covers both a switched-off arp and a negative
    // counter.
    const std::int64_t playing = arp_on && counter >= 0 ? counter % n : -1;
    const Painter painter = ui_painter(ui);
    const Theme theme = current_palette();

    for (std::size_t r = 0; r < GRID_ROW_COUNT; ++r) {
        const auto row = static_cast<GridRow>(r);
        const ControlRect row_area{X, spans[r].y0, R, spans[r].y1};
        row_label(f, row, row_area, X);
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            const ControlRect cell{X + 71 + static_cast<float>(i) * w, spans[r].y0,
                                   X + 69 + static_cast<float>(i + 1) * w, spans[r].y1};
            switch (row) {
                case GridRow::Level:
                    level_cell(f, i, cell);
                    break;
                case GridRow::Pitch:
                    pitch_cell(f, i, cell);
                    break;
                default:
                    flag_cell(f, row, i, cell);
                    break;
            }
            draw_cell(painter, theme, row, grid[i], i, cell, static_cast<std::int64_t>(i) == playing);
        }
    }

    // Both tests are needed: a bound action can start a stroke with no mouse button held, and
    // storing it would let a later press paint with it.
    if (stroke.active && down)
        store_stroke(stroke);
    else
        store_stroke({});
    // One commit after all rows, so everything changed in this frame, by clicks, painting or a row
    // reset, is handed over together.
    commit_arp_grid(state, start, grid);
}

}  // namespace keld
