/*
 * Lays out and runs the editor of a single step sequencer: title, chips that rewrite the whole
 * pattern, a canvas of bars, and a row of pickers and switches below. The chips are drawn first,
 * because the number of rows they take fixes the top of the canvas. Canvas input is applied before
 * the bars are painted, so a stroke shows in the same frame, while a new step count from the
 * controls below reaches the bars on the next one. The functions share a reference to the
 * sequencer's entry in the working configuration; the snap switch lives in the editor state and
 * the double-click mark in the toolkit's memory.
 */
#include "keld/editor/modulation/step_seq_editor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/modulation/graph_chip_grid.h"
#include "keld/editor/modulation/source_cards.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/modulation/step_edit.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"

namespace keld {
namespace {

constexpr std::string_view CANVAS_HINT =
    "Click or drag across the steps to draw them freely \u00b7 double-click = full / empty \u00b7 "
    "right-click = "
    "empty \u00b7 SNAP on = quarter steps";
// Sets how smooth the glide line looks: 16 steps are drawn with 257 points.
constexpr int GLIDE_POINTS_PER_STEP = 16;

// Entry 0 is "1", so a list position is the step count minus one. controls_row converts both ways.
const std::vector<std::string>& step_count_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (std::size_t i = 1; i <= SEQ_MAX_STEPS; ++i) out.push_back(fmt::format("{}", i));
        return out;
    }();
    return names;
}

void caption(const Painter& painter, float x, float y, std::string_view text, float size, Rgba color) {
    painter_fit_text(painter, x, y, {0, 1}, text, {FontFamily::Proportional, size}, color);
}

// The pattern chips, RANDOMIZE and the shifts; returns the bottom of the chip grid's last row.
float pattern_chips(const Ui& ui, EditorState& state, const ControlRect& area, SeqDef& seq, Rgba color) {
    const auto& patterns = step_pattern_presets();
    // The three extra chips after the patterns are Randomize and the two shifts.
    const std::size_t count = patterns.size() + 3;
    const std::size_t per_row = graph_chips_per_row(area.width());
    for (std::size_t i = 0; i < count; ++i) {
        const ControlRect chip = graph_chip_rect(area.x0, area.y0 + 28, i, per_row);
        // Taking the minimum keeps the subtraction from wrapping below zero. With 10 patterns,
        // chips 0 to 9 give 0, and chips 10, 11 and 12 give 0, 1 and 2; that is why the code tests
        // for a pattern before it looks at `extra`.
        const std::size_t extra = i - std::min(i, patterns.size());
        const std::string_view name = i < patterns.size() ? patterns[i].name
                                      : extra == 0        ? std::string_view{"Randomize"}
                                      : extra == 1        ? std::string_view{"Shift <"}
                                                          : std::string_view{"Shift >"};
        if (!mod_chip_button(ui, state, chip, name, false, color).clicked) continue;
        // The pattern is rewritten in place, and the canvas, drawn later in the frame, already
        // shows the result. For the shifts, true goes with "Shift <".
        if (i < patterns.size())
            apply_step_pattern(seq, patterns[i].levels);
        else if (extra == 0)
            randomize_steps(seq, state.frame_count);
        else
            shift_steps(seq, extra == 1);
    }
    // A count of rows, as a float, so that the caller can scale it to points: two rows move the
    // canvas down by 60.
    return static_cast<float>(graph_chip_rows(count, per_row));
}

void step_canvas_input(EditorState& state, const ControlRect& canvas, SeqDef& seq, std::uint8_t index) {
    // The same width as in draw_steps, so the step that is hit is the bar under the pointer.
    const float step_width = canvas.width() / static_cast<float>(seq_steps_shown(seq));
    // The sequencer's index is part of the id, so a press or drag on one sequencer's canvas isn't
    // carried over to another's.
    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "seqcv"), index), canvas, Sense::ClickAndDrag);
    if (r.hovered) state.hint = CANVAS_HINT;
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui reports an invalid position when there is no mouse; without this return it would be
    // turned into a step and a level.
    if (!ImGui::IsMousePosValid()) return;
    const ImVec2 p = io.MousePos;
    const std::size_t k = step_at(seq, p.x, canvas.x0, step_width);
    // The release that ends a double-click is no click of its own: it would undo the toggle.
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID double_press = combine_id(r.id, "double-press");
    // Set, read, clear, in this order. A first click at 30 % height draws 0.3, the second press
    // toggles the step to full, and the release that follows finds the mark, draws nothing and
    // clears it. The next plain click draws again.
    if (r.double_clicked) memory.SetBool(double_press, true);
    const bool after_double = r.clicked && memory.GetBool(double_press, false);
    if (r.clicked) memory.SetBool(double_press, false);

    if (r.dragged || (r.clicked && !after_double)) {
        // Height is measured up from the bottom edge: 50 points up a canvas 200 high is 0.25. A
        // drag can leave the canvas, so the raw value may be below 0 or above 1. If no level comes
        // back, the step stays as it is.
        if (const auto level = drawn_step_level((canvas.y1 - p.y) / canvas.height(), state.graph_snap))
            set_step_level(seq, k, *level);
    }
    // A step above half is emptied, any other is filled: 0.75 becomes 0, and 0.5 becomes 1.
    if (r.double_clicked) set_step_level(seq, k, seq_level(seq, k) > 0.5f ? 0.0f : 1.0f);
    if (r.secondary_clicked) set_step_level(seq, k, 0.0f);
}

void draw_steps(const Ui& ui, const EditorState& state, const ControlRect& canvas, const SeqDef& seq,
                std::uint8_t index, Rgba color) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const std::size_t steps = seq_steps_shown(seq);
    const float w = canvas.width() / static_cast<float>(steps);
    constexpr std::array<const char*, 5> LEVEL_NAMES{"0", "25", "50", "75", "100"};
    for (std::size_t i = 0; i < LEVEL_NAMES.size(); ++i) {
        // Lines at the quarters, counted from the bottom: `i` 1 is the 25 line.
        const float y = canvas.y1 - canvas.height() * static_cast<float>(i) / 4.0f;
        dl.AddLine(v2(canvas.x0, y), v2(canvas.x1, y), im_color(with_alpha(theme[EDGES], 55)), 1.0f);
        painter_fit_text(painter, canvas.x0 - 6, y, {2, 1}, LEVEL_NAMES[i], {FontFamily::Proportional, 9.0f},
                         theme[TEXT_DIM]);
    }
    float position = state.shared->seq_positions[index].load(std::memory_order_relaxed);
    // Written as a negated comparison so that NaN is caught as well as zero and below; isfinite
    // then stops infinity. Neither could be converted to a step number below.
    if (!(position > 0.0f) || !std::isfinite(position)) position = 0.0f;
    // Wraps the position into the steps shown: 18.7 with 16 steps marks step 2, counted from 0. It
    // also keeps the mark on the canvas after the step count has been lowered.
    const std::size_t playing =
        static_cast<std::size_t>(std::fmod(std::floor(position), static_cast<float>(steps)));
    for (std::size_t m = 0; m < steps; ++m) {
        const float x = canvas.x0 + static_cast<float>(m) * w;
        if (m % 4 == 0) {
            const float band = static_cast<float>(std::min<std::size_t>(steps - m, 4)) * w;
            dl.AddRectFilled(v2(x, canvas.y0), v2(x + band, canvas.y1),
                             im_color(with_alpha(theme[TEXT], 18)));
        }
        // Keeps a bar inside the canvas, whatever level is stored.
        const float level = std::clamp(seq_level(seq, m), 0.0f, 1.0f);
        const Rgba bar = m == playing ? Rgba{255, 255, 255, 255} : with_alpha(color, 210);
        if (level > 0.0f)
            dl.AddRectFilled(v2(x + 2, canvas.y1 - canvas.height() * level), v2(x + w - 2, canvas.y1),
                             im_color(bar), 3.0f);
        painter_fit_text_display(painter, x + w / 2, canvas.y1 + 10, {1, 1}, m + 1,
                                 {FontFamily::Proportional, 8.5f},
                                 m == playing ? theme[TEXT] : theme[TEXT_DIM]);
    }
    if (!draws_glide(seq)) return;
    std::vector<ImVec2> line;
    const std::size_t count = GLIDE_POINTS_PER_STEP * steps;
    line.reserve(count + 1);
    // One point more than the intervals, so that the line reaches the right edge.
    for (std::size_t j = 0; j <= count; ++j) {
        // `b` is a position in steps: `j` 24 gives 1.5, the middle of the second step.
        const float b = static_cast<float>(j) / GLIDE_POINTS_PER_STEP;
        const float level = std::clamp(glide_line_level(seq, b), 0.0f, 1.0f);
        line.push_back(v2(canvas.x0 + b * w, canvas.y1 - canvas.height() * level));
    }
    dl.AddPolyline(line.data(), static_cast<int>(line.size()), im_color(Rgba{255, 255, 255, 179}),
                   ImDrawFlags_None, 1.5f);
}

void controls_row(const Ui& ui, EditorState& state, float left, float y, SeqDef& seq, Rgba color) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float mid = y + 11;
    float x = left;
    caption(painter, x, mid, "STEPS", 10.5f, theme[TEXT_DIM]);
    x += 44;
    const std::vector<std::string>& counts = step_count_names();
    // Relies on seq_steps_shown giving at least 1, since 0 would wrap round to a huge index.
    const std::size_t shown = seq_steps_shown(seq) - 1;
    const IndexPick steps = index_picker(ui, {x, y, x + 80, y + 22}, counts[shown], counts, shown, color);
    if (steps.changed) seq.steps = static_cast<std::uint8_t>(steps.index + 1);
    // Each advance is the control's width plus a gap of 16, here 80 + 16, so changing a width
    // means changing the advance as well.
    x += 96;
    caption(painter, x, mid, "EACH STEP", 10.5f, theme[TEXT_DIM]);
    x += 66;
    const std::vector<std::string>& divisions = mod_division_names();
    // An unknown division number shows as the last one and is overwritten only by a pick.
    const std::size_t div = std::min<std::size_t>(seq.div, divisions.size() - 1);
    const IndexPick each = index_picker(ui, {x, y, x + 96, y + 22}, divisions[div], divisions, div, color);
    if (each.changed) seq.div = static_cast<std::uint8_t>(each.index);
    x += 112;
    caption(painter, x, mid, "GLIDE", 10.5f, theme[TEXT_DIM]);
    x += 42;
    float glide = seq.glide * 100.0f;
    if (mod_value_box(ui, {x, y, x + 70, y + 22}, glide, 0, 100, 0.5f, "%", 0))
        seq.glide = std::clamp(glide / 100.0f, 0.0f, 1.0f);
    x += 86;
    caption(painter, x, mid, "SNAP", 10.5f, theme[TEXT_DIM]);
    x += 36;
    // Snap belongs to the editor, not to the sequencer's data, so it stays as set when another
    // sequencer is opened.
    if (mod_chip_button(ui, state, {x, y, x + 60, y + 22}, state.graph_snap ? "ON" : "OFF", state.graph_snap,
                        color)
            .clicked)
        state.graph_snap = !state.graph_snap;
}

}  // namespace

void step_seq_editor(const Ui& ui, EditorState& state, const ControlRect& area, ModConfig& work,
                     std::uint8_t seq) {
    // The configuration may hold fewer sequencers than SEQ_COUNT, so both limits are tested before
    // anything is indexed.
    if (seq >= SEQ_COUNT || seq >= work.seq.size()) return;
    SeqDef& def = work.seq[seq];
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const std::uint8_t source = SEQ_SOURCE_IDS[seq];
    const Rgba color = mod_source_color(theme, source);
    draw_glow_text(painter, area.x0, area.y0 + 10, {0, 1}, step_editor_title(def, source),
                   {FontFamily::Proportional, 14.0f}, color);

    const float rows = pattern_chips(ui, state, area, def, color);
    // Leaves 34 on the left for the level names, 40 plus 30 for each chip row on top, and 74 below
    // for the step numbers and controls.
    const ControlRect canvas{area.x0 + 34, area.y0 + 40 + 30 * rows, area.x1 - 8, area.y1 - 74};
    // In too small an area the title and chips still work, but the canvas and all the controls
    // below it are left out. This also keeps the later divisions by width and height away from
    // zero.
    if (canvas.width() < 8 || canvas.height() < 8) return;
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(canvas.x0 - 4, canvas.y0 - 4), v2(canvas.x1 + 4, canvas.y1 + 4),
                     im_color(theme[SCREENS]), 8.0f);
    step_canvas_input(state, canvas, def, seq);
    draw_steps(ui, state, canvas, def, seq, color);

    const float controls_y = canvas.y1 + 30;
    controls_row(ui, state, canvas.x0, controls_y, def, color);
    caption(painter, canvas.x0, controls_y + 36 + 11, step_editor_footer(work.routes, source), 10.5f,
            theme[TEXT_DIM]);
}

}  // namespace keld
