/*
 * Edits the macros on a copy taken each frame. The stored list is read into `work` and padded,
 * each cell changes its own entry in place, and the copy is written back only if it differs from
 * its state before the cells ran. Removing a target and pressing the link button are reported
 * through `MacroCellEvents` and carried out after the cell is drawn. Link mode lives in
 * `state.linking_macro`, which outlasts the page: starting a link closes the page and leaves the
 * mode on.
 */
#include "keld/editor/modulation/macro_editor.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/macro_linking.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/params/default_macros.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr float CELL_INSET = 8.0f;
constexpr float CELL_GAP = 10.0f;
constexpr float LINK_H = 26.0f;
// A parameter spanning 0 to 100 thus moves 0.4 per point of drag, and 250 points cover any span.
constexpr float RANGE_PER_POINT = 0.004f;  // of the parameter's whole span

constexpr std::string_view SUBTITLE =
    "Each macro moves several controls together, from its FROM value (0%) to its TO value (100%).";
constexpr std::string_view LINK_HINT =
    "Press, then move any knob in the plugin: it's added to this macro (FROM = where it is now). Press again "
    "to "
    "stop.";

// Text in the editor's font at `points`, laid out like any item.
void sized_text(const Ui& ui, std::string_view text, float points, Rgba color, bool mono = false) {
    // Without a font the current one stays in use. The push and the pop test the same pointer,
    // which keeps ImGui's font stack balanced.
    ImFont* font = editor_font(ui.fonts, points, mono).font;
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(color));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    if (font != nullptr) ImGui::PopFont();
}

// A drag value over a plain value kept within lo .. hi (either order), |hi - lo| x 0.004 per point.
void plain_drag(const char* id, float& value, const fw::Param& param, float width) {
    // A parameter may run downwards, and the drag needs its limits in ascending order. For one
    // going from 10 to -10 the limits become -10 and 10, and the speed is 20 x 0.004 = 0.08 per
    // point.
    const float lo = param.normalized_to_plain(0.0), hi = param.normalized_to_plain(1.0);
    const float low = std::min(lo, hi), high = std::max(lo, hi);
    std::string unit{param.unit()};
    // The unit becomes part of a printf format, where a lone percent sign would start a
    // conversion. "%" gives "%.2f %%", shown as "50.00 %".
    platform::replace_all(unit, "%", "%%");
    const std::string format = unit.empty() ? "%.2f" : "%.2f " + unit;
    ImGui::SetNextItemWidth(width);
    // The clamp flag also holds values typed into the box to the limits, not just dragged ones.
    ImGui::DragFloat(id, &value, std::abs(hi - lo) * RANGE_PER_POINT, low, high, format.c_str(),
                     ImGuiSliderFlags_AlwaysClamp);
}

}  // namespace

// `k` is the target's position in the macro's list. The button only reports it, because the caller
// is still looping over that list.
void macro_target_name_row(const Ui& ui, std::string_view name, std::size_t k, float width,
                           MacroCellEvents& events) {
    const Theme theme = current_palette();
    const float x0 = ImGui::GetCursorScreenPos().x;
    sized_text(ui, name, 10.5f, theme[TEXT]);
    // `SameLine` counts from the window's left edge, so the window's position is taken off the
    // screen position.
    ImGui::SameLine(std::max(x0 + width - 20.0f, ImGui::GetCursorScreenPos().x) - ImGui::GetWindowPos().x);
    ImGui::PushID(static_cast<int>(k));
    if (ImGui::SmallButton("x")) events.remove = k;
    ImGui::PopID();
}

// Edits both ends in place. Each is held to the parameter's range on its own and they aren't
// ordered against each other, so FROM may lie above TO and the macro then moves the control
// downwards.
void macro_target_range(const Ui& ui, MacroTarget& target, const fw::Param& param, float width) {
    const Theme theme = current_palette();
    const float label = 24.0f, spacing = ImGui::GetStyle().ItemSpacing.x;
    // Two labels and the three gaps between four items come off the width, and the boxes share the
    // rest: 200 wide with a spacing of 4 gives (200 - 48 - 12) / 2 = 70.
    const float box = std::max((width - 2 * label - 3 * spacing) / 2, 20.0f);
    sized_text(ui, "FROM", 9.0f, theme[TEXT_DIM]);
    ImGui::SameLine();
    plain_drag("##from", target.from, param, box);
    ImGui::SameLine();
    sized_text(ui, "TO", 9.0f, theme[TEXT_DIM]);
    ImGui::SameLine();
    plain_drag("##to", target.to, param, box);
}

void macro_target_list(const Ui& ui, EditorState& state, MacroDef& def, float width,
                       MacroCellEvents& events) {
    if (def.targets.empty()) {
        sized_text(ui, "Nothing linked yet.", 10.5f, current_palette()[TEXT_DIM]);
        return;
    }
    for (std::size_t k = 0; k < def.targets.size(); ++k) {
        // A target naming no parameter stays in the list, unseen.
        const auto param = find_param(state, def.targets[k].id);
        // Skipping keeps `k` equal to the position in `def.targets`, so a removal hits the right
        // entry even with unseen ones before it.
        if (!param) continue;
        // The range boxes use the same ids in every row; the row's index tells them apart.
        ImGui::PushID(static_cast<int>(k));
        macro_target_name_row(ui, param->param->name(), k, width, events);
        macro_target_range(ui, def.targets[k], *param->param, width);
        ImGui::PopID();
        ImGui::Dummy(v2(1, 3));
    }
}

// Draws the name field, the link button and the scrolling target list from top to bottom. Name and
// range edits go straight into `def`, removal and linking into `events`. Every push here needs its
// pop at the end, or the next cell inherits it.
void macro_editor_cell(const Ui& ui, EditorState& state, std::size_t index, MacroDef& def,
                       const ControlRect& rect, MacroCellEvents& events) {
    const Theme theme = current_palette();
    const Rgba color = macro_palette_color(theme, index);
    const float width = rect.width();
    ImGui::PushID(static_cast<int>(index));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(4, 4));
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    // A group: each new line of the cell starts at its left edge, not the window's.
    ImGui::BeginGroup();

    ImFont* font = editor_font(ui.fonts, 13.0f).font;
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(color));
    ImGui::SetNextItemWidth(width);
    ImGui::InputText("##name", &def.name);
    ImGui::PopStyleColor();
    if (font != nullptr) ImGui::PopFont();

    const bool linking = state.linking_macro == index;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ControlRect button{at.x, at.y, at.x + width, at.y + LINK_H};
    const ControlResponse link =
        themed_button(ui, combine_id(area_id(), "maclink"), button,
                      linking ? "LINKING: MOVE ANY KNOB\u2026" : "LINK A CONTROL", linking, color);
    // The button is placed by its rectangle, so this reserves the same space in the layout and the
    // list starts below it.
    ImGui::Dummy(v2(width, LINK_H));
    if (link.hovered) state.hint = LINK_HINT;
    if (link.clicked) events.link = true;

    // 90 is kept back for what stands above the list. The floor of 1 matters because ImGui reads a
    // child height of zero or less as relative to the space left.
    const float list_h = std::max(rect.height() - 90.0f, 1.0f);
    // The scrollbar's width is always taken off the rows, so they keep their size when it appears.
    // `EndChild` must follow even when `BeginChild` returns false.
    if (ImGui::BeginChild(combine_id(combine_id(area_id(), "macsc"), static_cast<std::int32_t>(index)),
                          v2(width, list_h), false, ImGuiWindowFlags_NoBackground))
        macro_target_list(ui, state, def, width - ImGui::GetStyle().ScrollbarSize, events);
    ImGui::EndChild();
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    ImGui::PopID();
}

void macro_editor(const Ui& ui, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "MACROS", {FontFamily::Proportional, 20.0f},
                   theme[TEXT]);
    painter_fit_text(painter, rect.x0 + 120, rect.y0 + 25, {0, 1}, SUBTITLE,
                     {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
    auto& stored = instance_fields(state).macros;
    const float top = rect.y0 + 10, bottom = rect.y0 + 38;
    if (themed_button(ui, combine_id(area_id(), "macclose"), {rect.x1 - 100, top, rect.x1 - 14, bottom},
                      "CLOSE", false, Rgba{})
            .clicked) {
        state.macros_open = false;
        // Closing the page by this button also ends a link in progress.
        state.linking_macro.reset();
    }
    if (themed_button(ui, combine_id(area_id(), "macdefaults"), {rect.x1 - 212, top, rect.x1 - 108, bottom},
                      "DEFAULTS", false, Rgba{})
            .clicked) {
        // Written before the list is read below, so the defaults show in this same frame and count
        // as the unchanged state.
        if (auto list = stored.write()) *list = default_macros();
    }

    std::vector<MacroDef> work;
    if (const auto list = stored.read()) work = *list;
    // The cell loop indexes `work` up to `MACRO_SLOTS` and relies on this. Padding comes before
    // the snapshot, so padding alone never causes a write.
    pad_macro_list(work);
    const std::vector<MacroDef> before = work;

    // 66 is 18 at each side plus three gaps of 10; 78 is 52 above, one gap and 16 below. A width
    // of 1000 gives cells of 233.5, the last ending at 982.
    const float cell_w = (rect.width() - 66) / 4, cell_h = (rect.height() - 78) / 2;
    std::optional<std::size_t> link_press;
    for (std::size_t i = 0; i < MACRO_SLOTS; ++i) {
        const float x = rect.x0 + 18 + static_cast<float>(i % 4) * (cell_w + CELL_GAP);
        const float y = rect.y0 + 52 + static_cast<float>(i / 4) * (cell_h + CELL_GAP);
        const ControlRect cell{x, y, x + cell_w, y + cell_h};
        draw_raised_panel(painter, cell, theme[PANELS], 10);
        painter.draw_list->AddRectFilled(v2(x, y), v2(x + cell_w, y + 4),
                                         im_color(macro_palette_color(theme, i)), 2.0f);
        MacroCellEvents events;
        macro_editor_cell(ui, state, i, work[i],
                          {x + CELL_INSET, y + CELL_INSET, x + cell_w - CELL_INSET, y + cell_h - CELL_INSET},
                          events);
        // Erased only once the cell has finished its loop, so no row is skipped or read past the
        // end while drawing.
        if (events.remove && *events.remove < work[i].targets.size())
            work[i].targets.erase(work[i].targets.begin() + static_cast<std::ptrdiff_t>(*events.remove));
        if (events.link) link_press = i;
    }
    if (link_press) {
        // Pressing the macro that is already linking stops it and leaves the page open. Any other
        // press replaces the current link, so one macro links at a time.
        if (state.linking_macro == link_press) {
            state.linking_macro.reset();
        } else {
            state.linking_macro = static_cast<std::uint8_t>(*link_press);
            state.macros_open = false;
        }
    }
    // MacroDef's comparison is field by field, floats as numbers.
    if (work != before)
        if (auto list = stored.write()) *list = std::move(work);
}

}  // namespace keld
