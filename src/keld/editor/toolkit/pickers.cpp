/*
 * Lets the user choose one item out of a list, with arrows for single steps and a popup for the
 * full choice. arrow_picker works on a parameter: it writes through the HostSetter after pushing
 * an undo step, and shows its choices with picker_grid_popup. index_picker works on plain names
 * and reports the choice for the caller to apply. Whether a popup is open lives in toolkit_memory
 * under an id, so it lasts between frames and each id must stay the same while its popup is open.
 * dropdown_button draws a button alone and leaves the open state to its caller.
 */
#include "keld/editor/toolkit/pickers.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/mod_dial.h"
#include "keld/editor/toolkit/param_menu.h"

namespace keld {

namespace {

constexpr std::string_view PICK_USAGE = "click to pick from the full list";
constexpr std::uint8_t CURRENT_ROW_ALPHA = 60;
constexpr std::uint8_t DROPDOWN_OPEN_ALPHA = 60;
constexpr float ARROW_WIDTH = 20.0f;
// The arrow's 20 points and a gap of 2.
constexpr float MIDDLE_INSET = 22.0f;
// Half a point of raw wheel steps the index picker once.
constexpr float INDEX_WHEEL_THRESHOLD = 0.5f;
// The grid popup: 96 x 28 cells 100 and 32 points apart, 4 points off the screen's edges.
constexpr float GRID_CELL_W = 96.0f, GRID_CELL_H = 28.0f;
constexpr float GRID_CELL_PITCH_X = 100.0f, GRID_CELL_PITCH_Y = 32.0f;
constexpr float GRID_SCREEN_MARGIN = 4.0f;
constexpr float GRID_ROUNDING = 10.0f;
constexpr float GRID_SHADOW_DROP = 6.0f;
constexpr std::uint8_t GRID_SHADOW_ALPHA = 140;

// A 1-point line is centred on its path, so moving the path in by half a point keeps the whole
// stroke within the rectangle.
void stroke_inside(ImDrawList& dl, const ControlRect& r, Rgba color, float rounding) {
    dl.AddRect(v2(r.x0 + 0.5f, r.y0 + 0.5f), v2(r.x1 - 0.5f, r.y1 - 0.5f), im_color(color), rounding, 0,
               1.0f);
}

// A text widget laid out at the cursor, in a palette slot.
void label_text(const Ui& ui, std::string_view text, float points, ThemeSlot slot) {
    const Painter painter = ui_painter(ui);
    const FitFont font{FontFamily::Proportional, points};
    const TextSize size = painter.measure.measure(text, font);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImRect bb(p, v2(p.x + size.w, p.y + size.h));
    // ItemSize advances the layout even when ItemAdd finds the text clipped, so what follows does
    // not jump while scrolling.
    ImGui::ItemSize(bb);
    if (ImGui::ItemAdd(bb, 0))
        painter_fit_text(painter, p.x, p.y, {0, 0}, text, font, current_palette()[slot]);
}

// One arrow of the arrow picker: a right-click asks for the menu, a click steps to `next`.
void arrow_step(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                std::string_view caption, std::int32_t next, ArrowPick& result) {
    const ControlResponse r = small_text_button(ui, caption);
    if (r.secondary_clicked || r.long_touched) request_param_menu(state, param);
    if (!r.clicked) return;
    // Goes in before the parameter is written, so that the step precedes the change it covers.
    push_undo_step(state);
    set_param_normalized(setter, param,
                         static_cast<float>(param.param->plain_to_normalized(static_cast<float>(next))));
    // Without a click the result stays as it was, which lets both arrows share one.
    result = {1, next};
}

// A key of its own, so that the flag cannot overwrite another value kept under the list's id.
ImGuiID scrolled_key(ImGuiID list_id) noexcept {
    return combine_id(list_id, "scrolled");
}

}  // namespace

// [SECTION] Arrow picker

ArrowPick arrow_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& param,
                       std::string_view label, float field_width, const ItemNameFn& item_name) {
    ArrowPick result;
    // The ends of the range come from the parameter itself: one whose plain values run from 0 to 7
    // gives lo = 0 and hi = 7.
    const auto lo = static_cast<std::int32_t>(std::lround(param.param->normalized_to_plain(0.0)));
    const auto hi = static_cast<std::int32_t>(std::lround(param.param->normalized_to_plain(1.0)));
    // Steps start from the user's setting, not the modulated value, which could change between two
    // clicks.
    const auto current = static_cast<std::int32_t>(std::lround(param.param->unmodulated_plain()));

    // Makes the label, arrows and field one item for the caller's layout.
    ImGui::BeginGroup();
    if (!label.empty()) label_text(ui, label, 11.0f, TEXT_DIM);  // no label: the arrows start at the top
    // Wraps at the ends: with a range of 0 to 7 the left arrow goes from 0 to 7, and the right
    // arrow from 7 to 0. The comparison also catches a value beyond the range.
    arrow_step(ui, setter, state, param, "◀", current <= lo ? hi : current - 1, result);
    ImGui::SameLine();

    const ControlResponse field = allocate_response(field_width, PICKER_FIELD_HEIGHT, Sense::Click);
    midi_learn_button(ui, state, param, field, field.rect);
    const ImGuiID list_id = combine_id(field.id, "picker");
    ImGuiStorage& memory = toolkit_memory();
    // Read before this frame's click is handled; the drawing below and the test for the popup both
    // use this earlier state.
    const bool open = memory.GetBool(list_id, false);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ControlRect& f = field.rect;
    dl.AddRectFilled(v2(f.x0, f.y0), v2(f.x1, f.y1), im_color(theme[field.hovered ? HOVER : SCREENS]), 5.0f);
    stroke_inside(dl, f, theme[open || field.hovered ? ACCENT_1 : EDGES], 5.0f);
    // Without a naming function the parameter's own text stands in, here and in the popup.
    const std::string item =
        item_name ? item_name(current) : value_text(param, param.param->unmodulated_normalized(), false);
    draw_fit_text(ui_painter(ui), f.cx(), f.cy(), {1, 1}, item, {FontFamily::Monospace, 14.0f},
                  theme[ACCENT_2], field_width - 8);
    if (field.hovered) {
        const std::string name = param.param->name();
        if (const auto help = control_help_text(state, name)) {
            // The larger help needs a help text; a parameter without one gets just the usage hint.
            state.hint = fmt::format("{} ({}): {}", name, item, *help);
            state.hover_help = HoverHelp{name, item, *help, PICK_USAGE};
        } else {
            state.hint = fmt::format("{}: {}", name, PICK_USAGE);
        }
    }
    mod_badge(ui, state, param, f, field.hovered);
    // A click on an open picker stores false before the popup reads the flag below, so the list
    // closes in this same frame.
    if (field.clicked) memory.SetBool(list_id, !open);
    ImGui::SameLine();

    arrow_step(ui, setter, state, param, "▶", current >= hi ? lo : current + 1, result);
    ImGui::EndGroup();

    // A list opened by a click shows from the next frame on.
    if (open) {
        // Holds `param` by reference, which is fine as the popup uses the function during this
        // call and no longer.
        const ItemNameFn label = item_name ? item_name : [&param](std::int32_t v) {
            return value_text(
                param, static_cast<float>(param.param->plain_to_normalized(static_cast<float>(v))), false);
        };
        // A pick from the list replaces what an arrow may have left in the result.
        if (const auto picked = picker_grid_popup(ui, list_id, setter, state, param, field.rect, lo, hi,
                                                  field.clicked, label))
            result = {1, *picked};
    }
    return result;
}

// [SECTION] Grid popup

PickerGrid picker_grid_layout(std::size_t n, const ControlRect& anchor, const ControlRect& screen) noexcept {
    PickerGrid g;
    // Eight items get 3 columns, (8 + 2) / 3 = 3 rows and an area of 312 x 130 points.
    g.columns = n <= 6 ? 2 : n <= 12 ? 3 : n <= 16 ? 4 : 5;
    // Rounds up, so that a last row that is not full still gets its height.
    g.rows = (n + g.columns - 1) / g.columns;
    const float w = static_cast<float>(g.columns) * GRID_CELL_PITCH_X + 12.0f;
    const float h = static_cast<float>(g.rows) * GRID_CELL_PITCH_Y + 34.0f;
    // The right-edge rule first, so that a screen narrower than the popup keeps its left edge.
    float x = std::min(anchor.x0 - 30.0f, screen.x1 - GRID_SCREEN_MARGIN - w);
    x = std::max(x, screen.x0 + GRID_SCREEN_MARGIN);
    float y = anchor.y1 + 6.0f;
    // Moves above the anchor when there is no room below. With the anchor at 500 to 530, a height
    // of 130 and a screen 600 high, 536 + 130 exceeds 596, so y becomes 364.
    if (y + h > screen.y1 - GRID_SCREEN_MARGIN) y = anchor.y0 - h - 6.0f;
    g.rect = {x, y, x + w, y + h};
    return g;
}

std::vector<std::int32_t> picker_grid_order(std::int32_t first, std::int32_t last, const ItemNameFn& label) {
    // Both lists keep the numeric order. "Off", "Sine", "Saw", "Custom" numbered 0 to 3 come out
    // as 1, 2, 0, 3: the cells move, the values stay.
    std::vector<std::int32_t> order, trailing;
    for (std::int32_t i = first; i <= last; ++i) {
        const std::string text = label ? label(i) : std::string{};
        (text == "Off" || text == "Custom" ? trailing : order).push_back(i);
    }
    order.insert(order.end(), trailing.begin(), trailing.end());
    return order;
}

std::optional<std::int32_t> picker_grid_popup(const Ui& ui, ImGuiID popup_id, HostSetter& setter,
                                              EditorState& state, const ParamRef& param,
                                              const ControlRect& anchor, std::int32_t first,
                                              std::int32_t last, bool field_clicked,
                                              const ItemNameFn& label) {
    ImGuiStorage& memory = toolkit_memory();
    // The range test also means there is at least one cell to lay out.
    if (!memory.GetBool(popup_id, false) || last < first) return std::nullopt;
    const std::vector<std::int32_t> order = picker_grid_order(first, last, label);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const PickerGrid grid = picker_grid_layout(order.size(), anchor, {0.0f, 0.0f, display.x, display.y});
    const ControlRect& r = grid.rect;
    const auto current = static_cast<std::int32_t>(std::lround(param.param->unmodulated_plain()));
    const Theme theme = current_palette();

    std::optional<std::int32_t> picked;
    ImGui::SetNextWindowPos(v2(r.x0, r.y0));
    ImGui::SetNextWindowSize(v2(r.width(), r.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // The name is derived from the picker's id, so each picker has its own window.
    const std::string name = fmt::format("##grid{:08x}", combine_id(popup_id, "area"));
    if (ImGui::Begin(name.c_str(), nullptr, FLAGS)) {
        // The window does not take the focus when it appears, so it has to be raised explicitly to
        // stay above the others.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        // The shadow reaches 6 points below the area.
        dl.PushClipRect(v2(r.x0, r.y0), v2(r.x1, r.y1 + GRID_SHADOW_DROP), false);
        dl.AddRectFilled(v2(r.x0, r.y0 + GRID_SHADOW_DROP), v2(r.x1, r.y1 + GRID_SHADOW_DROP),
                         im_color(Rgba{0, 0, 0, GRID_SHADOW_ALPHA}), GRID_ROUNDING);
        dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[PANELS]), GRID_ROUNDING);
        dl.AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[ACCENT_1]), GRID_ROUNDING, 0, 1.5f);
        dl.PopClipRect();
        std::string title = param.param->name();
        // Changes ASCII letters alone; the bytes of multi-byte UTF-8 characters lie outside a..z
        // and pass through intact.
        for (char& c : title)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        draw_fit_text(ui_painter(ui), r.x0 + 10, r.y0 + 14, {0, 1}, title, {FontFamily::Proportional, 10.5f},
                      theme[TEXT_DIM], r.width() - 20);
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Has to match picker_grid_layout. With 3 columns, k = 4 is column 1 of row 1, at 108
            // and 62 points from the corner. The last column ends at 8 + 200 + 96 = 304 of 312,
            // which leaves the same 8 points as on the left.
            const float x = r.x0 + 8 + static_cast<float>(k % grid.columns) * GRID_CELL_PITCH_X;
            const float y = r.y0 + 30 + static_cast<float>(k / grid.columns) * GRID_CELL_PITCH_Y;
            const ControlRect cell{x, y, x + GRID_CELL_W, y + GRID_CELL_H};
            const std::string text = label ? label(order[k]) : std::string{};
            // Cells lie 100 and 32 points apart, so their corners give different ids even where
            // two items share a name.
            ImGuiID id = combine_id(ImGui::GetID("btn"), saturating_i32(cell.x0));
            id = combine_id(id, saturating_i32(cell.y0));
            const bool is_current = order[k] == current;
            const ControlResponse b =
                themed_button(ui, id, cell, text, is_current, theme[text == "Off" ? HIGHLIGHT : ACCENT_2]);
            // Takes the value through `order`, because the cell's number differs from it once
            // items have moved to the end.
            if (b.clicked) picked = order[k];
        }
    }
    // ImGui wants End after every Begin, also when Begin returned false.
    ImGui::End();

    if (picked) {
        push_undo_step(state);
        set_param_normalized(
            setter, param, static_cast<float>(param.param->plain_to_normalized(static_cast<float>(*picked))));
    }
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // The anchor is left out on purpose: closing on the press there would let the field's own
    // click, which follows on release, open the list again.
    const bool pressed_outside = !field_clicked && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                                 !r.contains(pointer) && !anchor.contains(pointer);
    // The false ignores key repeat, so holding Escape counts once.
    if (picked || pressed_outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        memory.SetBool(popup_id, false);
    return picked;
}

// [SECTION] Index picker

std::optional<std::size_t> index_picker_list(const Ui& ui, std::span<const std::string> names, float width,
                                             std::size_t current, Rgba accent, ImGuiID list_id) {
    std::optional<std::size_t> picked;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ControlResponse row = allocate_response(width, INDEX_ROW_HEIGHT, Sense::Click);
        const bool is_current = i == current;
        const ControlRect& b = row.rect;
        if (is_current)
            painter.draw_list->AddRectFilled(v2(b.x0, b.y0), v2(b.x1, b.y1),
                                             im_color(with_alpha(accent, CURRENT_ROW_ALPHA)), 4.0f);
        painter_fit_text(painter, b.cx(), b.cy(), {1, 1}, names[i], {FontFamily::Proportional, 12.0f},
                         theme[is_current ? ACCENT_1 : TEXT]);
        // Brings the current row into view once per opening. Without the flag the list would jump
        // back to it each frame and could not be scrolled away.
        if (is_current && !toolkit_memory().GetBool(scrolled_key(list_id), false)) {
            // Scrolls to where the layout stands, so it must follow directly after the row's
            // allocation.
            ImGui::SetScrollHereY(0.5f);
            toolkit_memory().SetBool(scrolled_key(list_id), true);
        }
        if (row.clicked) picked = i;
    }
    return picked;
}

std::optional<std::size_t> index_picker_scroll(const Ui& ui, std::span<const std::string> names, float width,
                                               std::size_t current, Rgba accent, ImGuiID list_id) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Counts spacing after every row, the last one included.
    const float content = static_cast<float>(names.size()) * (INDEX_ROW_HEIGHT + style.ItemSpacing.y);
    // The floor of 1 matters for an empty list, since ImGui takes a child height of 0 as all the
    // remaining space.
    const float height = std::clamp(content, 1.0f, INDEX_LIST_MAX_HEIGHT);
    std::optional<std::size_t> picked;
    // The rows get the width left inside the child, so a scroll bar does not cover them.
    if (ImGui::BeginChild(combine_id(list_id, "scroll"), v2(width, height), false, ImGuiWindowFlags_None))
        picked = index_picker_list(ui, names, ImGui::GetContentRegionAvail().x, current, accent, list_id);
    // Needed whatever BeginChild returned, so it stands outside the condition.
    ImGui::EndChild();
    return picked;
}

// index_picker calls this in every frame in which its list is closed, so the next opening scrolls
// to the current row again.
void scrolled_flag_clear(ImGuiID list_id) {
    toolkit_memory().SetBool(scrolled_key(list_id), false);
}

IndexPick index_picker(const Ui& ui, const ControlRect& rect, std::string_view current_name,
                       std::span<const std::string> names, std::size_t current, Rgba accent) {
    // At least 1, because n - 1 below would wrap to a huge number for an empty list.
    const std::size_t n = std::max<std::size_t>(names.size(), 1);
    // The corner makes the ids unique within the area, so a picker that moves loses its open
    // state.
    ImGuiID base = combine_id(area_id(), "pick");
    base = combine_id(base, saturating_i32(rect.x0));
    base = combine_id(base, saturating_i32(rect.y0));
    const ImGuiID pop_id = combine_id(base, "pop");
    ImGuiStorage& memory = toolkit_memory();
    // A working copy; clicks, picks and Escape change it, and it is written back once near the
    // end.
    bool open = memory.GetBool(base, false);

    const ControlRect mid{rect.x0 + MIDDLE_INSET, rect.y0, rect.x1 - MIDDLE_INSET, rect.y1};
    IndexPick result;
    result.middle = control_response(combine_id(base, "mid"), mid, Sense::Click);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(mid.x0, mid.y0), v2(mid.x1, mid.y1),
                     im_color(theme[result.middle.hovered || open ? HOVER : SCREENS]), 4.0f);
    if (open) stroke_inside(dl, mid, accent, 4.0f);
    draw_fit_text(ui_painter(ui), mid.cx(), mid.cy(), {1, 1}, current_name, {FontFamily::Proportional, 11.5f},
                  accent, mid.width() - 4);

    // Steps stop at the ends instead of wrapping. With five names, 0 stays at 0 and 4 at 4. A
    // `current` beyond the list, such as 9, goes to 4 on the left arrow and to 0 on the right.
    const std::size_t before = current >= n ? n - 1 : (current == 0 ? 0 : current - 1);
    const std::size_t after = current >= n ? 0 : std::min(current + 1, n - 1);
    std::optional<std::size_t> picked;
    if (mod_source_chip(ui, {rect.x0, rect.y0, rect.x0 + ARROW_WIDTH, rect.y1}, "<", false, accent).clicked)
        picked = before;
    if (mod_source_chip(ui, {rect.x1 - ARROW_WIDTH, rect.y0, rect.x1, rect.y1}, ">", false, accent).clicked)
        picked = after;
    if (result.middle.hovered) {
        // One step per frame however large the movement. The threshold in both directions filters
        // out tiny leftovers of smooth scrolling.
        const float wheel = wheel_points();
        if (wheel > INDEX_WHEEL_THRESHOLD)
            picked = after;
        else if (wheel < -INDEX_WHEEL_THRESHOLD)
            picked = before;
    }
    // Changes the copy tested just below, so the list appears in the frame of the click, unlike
    // the arrow picker's.
    if (result.middle.clicked) open = !open;

    if (open) {
        const float width = std::max(mid.width(), INDEX_LIST_MIN_WIDTH);
        ImGui::SetNextWindowPos(v2(mid.x0, rect.y1 + 2));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, im_color(theme[PANELS]));
        ImGui::PushStyleColor(ImGuiCol_Border, im_color(accent));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
        const std::string name = fmt::format("##pick{:08x}", pop_id);
        ImGui::Begin(name.c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
        // Begin has already used the styles, so they are popped here and do not reach the child
        // window or its rows.
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(2);
        // Comes after the arrows and the wheel, so a chosen row wins over them.
        if (const auto row = index_picker_scroll(ui, names, width, current, accent, pop_id)) {
            picked = *row;
            open = false;
        }
        // Has to be read before End, while the list is still the current window; its size follows
        // from its content.
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        const ControlRect list{at.x, at.y, at.x + size.x, at.y + size.y};
        ImGui::End();
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        // A press on the middle field is left to the toggle above, or the list would close on the
        // press and open again on release. The arrows are not excluded, so pressing one closes the
        // list.
        const bool outside_press = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !list.contains(pointer) &&
                                   !mid.contains(pointer) && !result.middle.clicked;
        if (outside_press || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) open = false;
    }

    memory.SetBool(base, open);
    if (!open) scrolled_flag_clear(pop_id);
    // Choosing the current item again reports no change, and neither does an arrow at the end of
    // the list.
    if (picked && *picked != current) {
        result.changed = true;
        result.index = *picked;
    }
    return result;
}

// [SECTION] Dropdown button

ControlResponse dropdown_button(const Ui& ui, const ControlRect& rect, std::string_view label, bool open) {
    // The part before the colon makes the id, so "Wave: Sine" and "Wave: Saw" are one button and a
    // changed value does not break off a click. Without a colon, find gives npos and the whole
    // label is used.
    const std::string_view key = label.substr(0, label.find(':'));
    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "dropbtn"), key), rect, Sense::Click);
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rgba fill =
        open ? with_alpha(theme[ACCENT_3], DROPDOWN_OPEN_ALPHA) : theme[r.hovered ? HOVER : PANELS_RAISED];
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), 6.0f);
    stroke_inside(dl, rect, theme[open ? ACCENT_3 : EDGES], 6.0f);
    const float cy = rect.cy();
    // The text may reach up to 18 points from the right edge, 3 short of the triangle.
    draw_fit_text(ui_painter(ui), rect.x0 + 8, cy, {0, 1}, label, {FontFamily::Proportional, 11.5f},
                  theme[TEXT], rect.width() - 26);
    // The sign turns the triangle over: closed, the flat side lies at cy - 2.5 and the tip at cy +
    // 2.5, pointing down; open, it points up.
    const float tip = open ? -2.5f : 2.5f;
    dl.AddTriangleFilled(v2(rect.x1 - 15, cy - tip), v2(rect.x1 - 7, cy - tip), v2(rect.x1 - 11, cy + tip),
                         im_color(theme[TEXT]));
    return r;
}

}  // namespace keld
