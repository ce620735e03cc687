/*
 * Draws the list of MIDI links and turns clicks, drags and typed text into changes of the slots in
 * shared state. mapping_browser paints the header and walks the visible rows; mapping_browser_row
 * handles one slot and hands its two range ends to range_box. MIN, MAX and kind are atomics
 * written on the spot with relaxed order, and the BrowserEdits passed down the chain tells the
 * caller that something changed or which slot to remove. The caller must act on that result, since
 * neither a removal nor a step of the generation counter happens here.
 */
#include "keld/editor/modulation/mapping_browser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/midi_map_edit.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/editor/toolkit/typed_value.h"
#include "keld/editor/toolkit/value_entry.h"
#include "keld/modulation/midi_cc.h"
#include "keld/plugin/shared_state.h"

namespace keld {

namespace {

constexpr float COLLAPSED_H = 30.0f;
constexpr float LIST_MAX_H = 220.0f;
constexpr float LIST_PADDING = 24.0f;
constexpr float HEADER_TOGGLE_W = 22.0f, HEADER_TOGGLE_H = 20.0f;
constexpr float TAKEOVER_W = 188.0f;
constexpr float HEADINGS_Y = 36.0f;
constexpr float LIST_TOP = 44.0f;
constexpr float LIST_INSET = 4.0f;
constexpr float ROW_SHRINK_W = 12.0f, ROW_SHRINK_H = 2.0f;
// Offsets from a row's left edge. HEADINGS count from the area's edge, which lies LIST_INSET
// further left, so PARAMETER is 88 here and 92 there; move both together.
constexpr float CONTROL_X = 6.0f, PARAMETER_X = 88.0f, MIN_X = 296.0f, MAX_X = 372.0f, KIND_X = 448.0f;
constexpr float BOX_W = 70.0f;
constexpr float REMOVE_W = 18.0f, REMOVE_FROM_END = 20.0f;
// A full sweep from 0 to 1 takes 250 points of travel.
constexpr float DRAG_PER_POINT = 0.004f;
// This count and the next bound the stored bytes before they index the name tables, and give the
// buttons their wrap-around.
constexpr std::uint8_t TAKEOVER_COUNT = 3;
constexpr std::uint8_t KIND_COUNT = 4;

struct Heading {
    std::string_view text;
    float x;
};
constexpr std::array<Heading, 5> HEADINGS{{
    {"CONTROL", 10},
    {"PARAMETER", 92},
    {"MIN", 300},
    {"MAX", 376},
    {"KIND", 452},
}};
constexpr std::array<std::string_view, TAKEOVER_COUNT> TAKEOVER_NAMES{"None", "Pick-Up", "Value Scaling"};
constexpr std::string_view TAKEOVER_HINT =
    "TAKEOVER (absolute knobs): NONE = the control jumps to the knob · PICK-UP = nothing happens until the "
    "knob "
    "reaches the control's value, then it follows · VALUE SCALING = the control glides towards the knob as "
    "you "
    "turn it, then follows 1:1. Click to change.";
constexpr std::string_view EMPTY_TEXT =
    "No links yet: click a blue control, then move something on your controller.";

// Tells parameters from actions: an id from MIDI_ACTION_BASE up is an action and gives nullopt, as
// does a negative id or an index past the list. The sign is tested before the cast, which would
// turn -1 into a huge index.
std::optional<ParamRef> target_param(const EditorState& state, std::int32_t target) {
    if (target < 0 || target >= MIDI_ACTION_BASE) return std::nullopt;
    const auto& entries = state.param_list.entries;
    if (static_cast<std::size_t>(target) >= entries.size()) return std::nullopt;
    return entries[static_cast<std::size_t>(target)].ref;
}

// The value text of a range end: the parameter's own text at that normalised value, else a
// percentage.
std::string range_text(const EditorState& state, std::int32_t target, float v) {
    if (const auto param = target_param(state, target)) return value_text(*param, v, true);
    return fmt::format("{:.0f}%", v * 100.0f);
}

// Reverse of range_text: a parameter reads the text with its own parser, and other targets take a
// percentage, so 50 gives 0.5. The result may lie outside 0 to 1; range_box clamps it.
std::optional<float> parse_range(const EditorState& state, std::int32_t target, std::string_view text) {
    if (const auto param = target_param(state, target)) return parse_typed_value(*param->param, text);
    const std::string_view number = extract_number_text(text);
    float percent = 0.0f;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), percent);
    // from_chars accepts words such as inf and nan, hence the test for a finite number.
    if (number.empty() || error != std::errc{} || !std::isfinite(percent)) return std::nullopt;
    return percent / 100.0f;
}

// The MIN (box 0) or MAX (box 1) box of a row.
void range_box(const Ui& ui, EditorState& state, std::size_t index, const MappingRow& row, std::size_t box,
               const ControlRect& rect, BrowserEdits& edits) {
    SharedState& shared = *state.shared;
    auto& cell = box == 0 ? shared.midi_links.min[row.slot] : shared.midi_links.max[row.slot];
    // The same id serves the drag, the ValueEntry opened by a double-click and value_entry_box,
    // which ties the typed text to this one box.
    const ImGuiID id =
        combine_id(combine_id(combine_id(area_id(), "mbval"), static_cast<std::int32_t>(index)),
                   static_cast<std::int32_t>(box));
    const ControlResponse r = control_response(id, rect, Sense::ClickAndDrag);
    float v = cell.load(std::memory_order_relaxed);
    if (r.dragged && (r.dx != 0.0f || r.dy != 0.0f)) {
        // Screen y grows downwards, so subtracting dy makes an upward drag raise the value: 10
        // points right and 15 up add 25 x 0.004 = 0.1.
        v = std::clamp(v + (r.dx - r.dy) * DRAG_PER_POINT, 0.0f, 1.0f);
        cell.store(v, std::memory_order_relaxed);
        edits.changed = true;
    }
    if (r.double_clicked) state.value_entry = ValueEntry{range_text(state, row.target, v), id, false};
    const ControlRect inner{rect.x0 + 2, rect.y0 + 2, rect.x1 - 2, rect.y1 - 2};
    const ValueEntryOutcome typed = value_entry_box(ui, state, id, inner, {FontFamily::Monospace, 10.5f});
    if (typed.kind == ValueEntryOutcome::Confirmed) {
        // Text that doesn't parse leaves the stored value as it was.
        if (const auto parsed = parse_range(state, row.target, typed.text)) {
            v = std::clamp(*parsed, 0.0f, 1.0f);
            cell.store(v, std::memory_order_relaxed);
            edits.changed = true;
        }
    }
    const std::string name = midi_target_name(state, row.target);
    if (r.hovered)
        state.hint = fmt::format(
            "{} of {}: the value at the controller's {} end · drag to change · double-click = type a value · "
            "right-click the row = turn the range around",
            box == 0 ? "MIN" : "MAX", name, box == 0 ? "bottom" : "top");

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[r.hovered ? HOVER : SCREENS]),
                     4.0f);
    // The bar fills the inner width in proportion to v: in a 70 point box, 0.5 covers 33 of 66
    // points.
    dl.AddRectFilled(v2(rect.x0 + 2, rect.y0 + 2), v2(rect.x0 + 2 + v * (rect.width() - 4), rect.y1 - 2),
                     im_color(with_alpha(theme[ACCENT_1], 70)), 3.0f);
    // While text is being typed the entry box shows its own, so the value isn't drawn over it.
    if (typed.kind != ValueEntryOutcome::Editing)
        draw_fit_text_owned(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, range_text(state, row.target, v),
                            {FontFamily::Monospace, 10.0f}, theme[TEXT], rect.width() - 4);
}

}  // namespace

// An empty list still counts as one row, to leave space for its message: 22 + 24 + 30 = 76. Eight
// rows give 230; nine would need 222 for the list, so the cap of 220 applies and the height stays
// 250 from there on.
float mapping_browser_height(std::size_t rows, bool open) noexcept {
    if (!open) return COLLAPSED_H;
    const float list = static_cast<float>(std::max<std::size_t>(rows, 1)) * MAPPING_ROW_H + LIST_PADDING;
    return std::min(list, LIST_MAX_H) + COLLAPSED_H;
}

// An action without an entry in learnable_controls, or an index the parameter list doesn't hold,
// ends up as "Button".
std::string midi_target_name(const EditorState& state, std::int32_t target) {
    if (const auto param = target_param(state, target)) return param->param->name();
    if (target >= MIDI_ACTION_BASE) {
        const auto it = state.learnable_controls.find(static_cast<std::uint32_t>(target));
        if (it != state.learnable_controls.end()) return it->second;
    }
    return "Button";
}

void mapping_browser_row(const Ui& ui, EditorState& state, std::size_t index, const MappingRow& row,
                         const ControlRect& rect, BrowserEdits& edits) {
    SharedState& shared = *state.shared;
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "mbrow"), row.slot), rect, Sense::Click);
    const bool selected = state.midi_map_selected == row.slot;
    if (selected || r.hovered)
        dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                         im_color(selected ? with_alpha(theme[ACCENT_1], 60) : theme[HOVER]), 4.0f);
    if (r.clicked) state.midi_map_selected = row.slot;
    // Swapping the ends reverses the link's direction: 0.2 to 0.8 becomes 0.8 to 0.2. Nothing here
    // keeps MIN below MAX, so readers of the slot must accept either order. Rows of actions ignore
    // the click.
    if (r.secondary_clicked && target_param(state, row.target)) {
        const float lo = shared.midi_links.min[row.slot].load(std::memory_order_relaxed);
        shared.midi_links.min[row.slot].store(shared.midi_links.max[row.slot].load(std::memory_order_relaxed),
                                              std::memory_order_relaxed);
        shared.midi_links.max[row.slot].store(lo, std::memory_order_relaxed);
        edits.changed = true;
    }

    const std::string name = midi_target_name(state, row.target);
    draw_fit_text_owned(painter, rect.x0 + CONTROL_X, rect.cy(), {0, 1}, midi_slot_name(row.slot),
                        {FontFamily::Monospace, 10.5f}, theme[TEXT_DIM], PARAMETER_X - CONTROL_X - 4);
    draw_fit_text(painter, rect.x0 + PARAMETER_X, rect.cy(), {0, 1}, name, {FontFamily::Proportional, 11.0f},
                  theme[TEXT], MIN_X - PARAMETER_X - 6);
    for (std::size_t box = 0; box < 2; ++box) {
        const float x = rect.x0 + (box == 0 ? MIN_X : MAX_X);
        range_box(ui, state, index, row, box, {x, rect.y0 + 1, x + BOX_W, rect.y1 - 1}, edits);
    }

    // A stored byte above 3 is treated as 3, which keeps the table lookup in range; the next click
    // then wraps to 0.
    const std::uint8_t kind = std::min<std::uint8_t>(
        shared.midi_links.mode[row.slot].load(std::memory_order_relaxed), KIND_COUNT - 1);
    const ControlRect kind_rect{rect.x0 + KIND_X, rect.y0 + 1, rect.x0 + KIND_X + BOX_W, rect.y1 - 1};
    const ControlResponse k =
        themed_button(ui, combine_id(combine_id(area_id(), "mbkind"), row.slot), kind_rect,
                      MIDI_ENCODER_NAMES[kind].short_name, kind != ENCODER_ABS, theme[ACCENT_2]);
    if (k.hovered)
        state.hint = fmt::format(
            "Encoder kind: {} · click to change. ABS = a normal knob or fader (0-127). REL = an endless "
            "encoder "
            "that sends steps (Twos Complement, Signed Bit or Bin Offset; check your controller's manual).",
            MIDI_ENCODER_NAMES[kind].long_name);
    if (k.clicked) {
        shared.midi_links.mode[row.slot].store(static_cast<std::uint8_t>((kind + 1) % KIND_COUNT),
                                               std::memory_order_relaxed);
        edits.changed = true;
    }

    const ControlRect x_rect{rect.x1 - REMOVE_FROM_END - REMOVE_W, rect.y0 + 1, rect.x1 - REMOVE_FROM_END,
                             rect.y1 - 1};
    const ControlResponse x = themed_button(ui, combine_id(combine_id(area_id(), "mbdel"), row.slot), x_rect,
                                            "x", false, theme[ACCENT_1]);
    if (x.hovered) state.hint = fmt::format("Remove the link {} > {}", midi_slot_name(row.slot), name);
    // Just a request: the slot stays bound while the remaining rows are drawn, and the caller
    // unbinds it afterwards.
    if (x.clicked) edits.remove = row.slot;
}

BrowserEdits mapping_browser(const Ui& ui, EditorState& state, const ControlRect& area,
                             std::span<const MappingRow> rows, float row_height, bool& open) {
    BrowserEdits edits;
    SharedState& shared = *state.shared;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);

    const ControlRect toggle{area.x0, area.y0, area.x0 + HEADER_TOGGLE_W, area.y0 + HEADER_TOGGLE_H};
    // The flip takes effect below in this same call, while area still has the height the caller
    // worked out from the old value.
    if (themed_button(ui, combine_id(area_id(), "mbopen"), toggle, open ? "v" : ">", false, theme[ACCENT_1])
            .clicked)
        open = !open;
    painter_fit_text_owned(painter, toggle.x1 + 8, toggle.cy(), {0, 1},
                           fmt::format("MAPPING BROWSER ({})", rows.size()),
                           {FontFamily::Proportional, 12.0f}, theme[TEXT]);

    const std::uint8_t takeover =
        std::min<std::uint8_t>(shared.midi_takeover.load(std::memory_order_relaxed), TAKEOVER_COUNT - 1);
    const ControlRect takeover_rect{area.x1 - TAKEOVER_W, area.y0, area.x1, area.y0 + HEADER_TOGGLE_H};
    const ControlResponse t =
        themed_button(ui, combine_id(area_id(), "mbtakeover"), takeover_rect,
                      fmt::format("TAKEOVER: {}", TAKEOVER_NAMES[takeover]), takeover != 0, theme[ACCENT_2]);
    if (t.hovered) state.hint = TAKEOVER_HINT;
    if (t.clicked) {
        const auto next = static_cast<std::uint8_t>((takeover + 1) % TAKEOVER_COUNT);
        shared.midi_takeover.store(next, std::memory_order_relaxed);
        // The shared atomic is set first and the instance field copies it; if write() gives no
        // access, the change lives in the atomic alone.
        if (auto stored = instance_fields(state).midi_takeover.write()) *stored = next;
    }
    // Collapsed, the toggle and TAKEOVER have still been handled above; no row has been drawn, so
    // edits comes back empty.
    if (!open) return edits;

    for (const Heading& h : HEADINGS)
        painter_fit_text(painter, area.x0 + h.x, area.y0 + HEADINGS_Y, {0, 1}, h.text,
                         {FontFamily::Proportional, 9.5f}, theme[TEXT_DIM]);
    const ControlRect list{area.x0 + LIST_INSET, area.y0 + LIST_TOP, area.x1 - LIST_INSET,
                           area.y1 - LIST_INSET};
    if (rows.empty()) {
        draw_fit_text(painter, area.cx(), list.cy(), {1, 1}, EMPTY_TEXT, {FontFamily::Proportional, 11.0f},
                      theme[TEXT_DIM], area.width() - 16);
        return edits;
    }
    // Full height of all rows, drawn or not, so scrolling covers the whole list.
    const float content = static_cast<float>(rows.size()) * row_height;
    scroll_area_with_max_height(
        ui, list, content, "ztkeld_mapbrowser_rows", [&](const Ui& u, const ControlRect& canvas) {
            // Only the rows inside the visible part of the list are drawn.
            const ImVec2 lo = ImGui::GetWindowDrawList()->GetClipRectMin();
            const ImVec2 hi = ImGui::GetWindowDrawList()->GetClipRectMax();
            // Scrolling moves canvas.y0 above the clip rectangle: 50 points at a row height of 22
            // gives floor(50 / 22) = 2, so rows 0 and 1 are skipped. The max keeps a negative
            // quotient from being cast to an unsigned index. row_height must be above zero.
            const auto first =
                static_cast<std::size_t>(std::max(0.0f, std::floor((lo.y - canvas.y0) / row_height)));
            for (std::size_t i = first; i < rows.size(); ++i) {
                const float y = canvas.y0 + static_cast<float>(i) * row_height;
                // Rows run downwards, so the first one below the clip rectangle ends the loop.
                if (y > hi.y) break;
                const ControlRect rect{canvas.x0, y, canvas.x0 + list.width() - ROW_SHRINK_W,
                                       y + row_height - ROW_SHRINK_H};
                mapping_browser_row(u, state, i, rows[i], rect, edits);
            }
        });
    return edits;
}

}  // namespace keld
