// Index
// - [SECTION] Page strip
// - [SECTION] Meters
// - [SECTION] COMPRESSORS rows

#include "keld/editor/panels/dynamics_panel.h"

#include <array>
#include <chrono>
#include <cmath>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/dynamics_rules.h"
#include "keld/editor/panels/dynamics_tab_look.h"
#include "keld/editor/panels/panel_layout.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/param_menu.h"
#include "keld/editor/toolkit/pickers.h"

namespace keld {

namespace {

constexpr float PAGE_GAP = 6.0f;
// Four buttons at this step leave 4 points between neighbours: the last starts at 3 * 124 = 372
// and ends at 492, inside the 496 points of DYNAMICS_STRIP_W. A change to either value needs that
// sum checked again.
constexpr float PAGE_BUTTON_W = 120.0f, PAGE_BUTTON_STEP = 124.0f;
constexpr float METER_W = 84.0f, METER_H = 70.0f;
constexpr float TYPE_FIELD_W = 54.0f;
constexpr float LISTEN_W = 84.0f, LISTEN_H = 24.0f, SMART_H = 22.0f;
constexpr float VIEW_W = 150.0f, VIEW_H = 70.0f;
constexpr FitFont METER_LABEL_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont METER_VALUE_FONT{FontFamily::Proportional, 15.0f};
constexpr FitFont PAIRING_FONT{FontFamily::Proportional, 9.5f};

constexpr std::string_view LISTEN_HINT =
    "Listen: hear only the S sounds being removed, so you can tune the frequency";
constexpr std::string_view SMART_HINT =
    "SMART de-esser: eight narrow bands from FREQUENCY up to 14 kHz. Each is cut only when it jumps out "
    "above the body of your voice, and only by as much as it does, so a whistling S is tamed without "
    "dulling the rest of the top end. No added latency.";

// Drawn left to right in array order. The accent is a palette slot rather than a colour, so the
// table can be constexpr while knob_cell looks the colour up in the current palette at each draw.
constexpr std::array<DynamicsKnob, 6> COMP1_KNOBS{{{"thr", "Threshold", ACCENT_2},
                                                   {"ratio", "Ratio", ACCENT_2},
                                                   {"atk", "Attack", ACCENT_3},
                                                   {"rel", "Release", ACCENT_3},
                                                   {"mkup", "Makeup", ACCENT_1},
                                                   {"knee", "Knee", ACCENT_1}}};
// These ids, together with "c2kind", make up COMP2_WATCHED in the switch-on rule. A knob added
// here but not there would still draw, but editing it would not switch COMP 2 on.
constexpr std::array<DynamicsKnob, 6> COMP2_KNOBS{{{"thr2", "Threshold", ACCENT_2},
                                                   {"ratio2", "Ratio", ACCENT_2},
                                                   {"atk2", "Attack", ACCENT_3},
                                                   {"rel2", "Release", ACCENT_3},
                                                   {"mkup2", "Makeup", ACCENT_1},
                                                   {"knee2", "Knee", ACCENT_1}}};

// Takes the caption apart from the cell so that a parameter can change its wording and keep its
// id; deesser_row shows "dsfreq" as "From" this way.
void knob_item(Row& row, const Ui& ui, HostSetter& setter, EditorState& state, const DynamicsKnob& cell,
               std::string_view caption) {
    knob_cell(row, ui, setter, state, cell.id, caption, cell.accent, DYNAMICS_KNOB_SCALE);
}
void knob_item(Row& row, const Ui& ui, HostSetter& setter, EditorState& state, const DynamicsKnob& cell) {
    knob_item(row, ui, setter, state, cell, cell.caption);
}

void type_picker(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id) {
    if (const auto ref = find_param(state, id)) arrow_picker(ui, setter, state, *ref, "Type", TYPE_FIELD_W);
}

}  // namespace

// The lookup comes before row.item, so an unknown id adds no item at all rather than an empty one.
void knob_cell(Row& row, const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
               std::string_view caption, ThemeSlot accent, float scale) {
    if (const auto ref = find_param(state, id))
        row.item(id, [&] { knob(ui, setter, state, *ref, caption, current_palette()[accent], scale); });
}

void power_heading(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view id,
                   std::string_view heading) {
    // The parameter id doubles as the row's name, which keeps the headings apart. If the lookup
    // fails, only the switch is left out; the heading is still drawn.
    Row row(id, POWER_SWITCH_SIZE, true);
    if (const auto ref = find_param(state, id))
        row.item("power", [&] { power_switch(ui, setter, state, *ref); });
    row.item("heading", [&] { accent_label(ui, heading); });
}

// [SECTION] Page strip

void compressors_panel(const Ui& ui, HostSetter& setter, EditorState& state) {
    // Any mouse button counts. The release frame is included because the rule runs before the
    // controls are drawn: the last step of a drag is made in one frame and compared in the next,
    // when the button may already be up.
    bool interacting = false;
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
        interacting = interacting || ImGui::IsMouseDown(b) || ImGui::IsMouseReleased(b);
    // Must be called before the page body on every frame the tab shows, since it compares with the
    // previous frame's snapshot. An edit made by the controls below is therefore noticed one frame
    // later.
    dynamics_switch_on_rule(setter, state, interacting);
    dynamics_page_body(ui, setter, state);
}

// The case numbers are indices into dynamics_groups(), which also supplies the button texts, so
// both have to keep the same order. The page is drawn before the strip is handled, and a click on
// a page button shows its page from the next frame.
void dynamics_page_body(const Ui& ui, HostSetter& setter, EditorState& state) {
    switch (state.dynamics_page) {
        case 1:
            multiband_page(ui, setter, state);
            break;
        case 2:
            vocal_rider_page(ui, setter, state);
            break;
        case 3:
            smooth_page(ui, setter, state);
            break;
        default:
            dynamics_drawer(ui, setter, state);
            break;
    }
    column_space(PAGE_GAP);
    // One claim reserves the whole strip in the layout; the buttons are then placed inside it by
    // their own x offsets and claim nothing themselves.
    const ControlRect strip = claim_rect(DYNAMICS_STRIP_W, DYNAMICS_STRIP_H);
    const auto groups = dynamics_groups();
    const Rgba accent = current_palette()[ACCENT_1];
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const float x = strip.x0 + PAGE_BUTTON_STEP * static_cast<float>(i);
        // With a page value above 3 the COMPRESSORS page is shown but no button is lit, because
        // the comparison is with the raw value.
        const ControlResponse r = button_at(ui, {x, strip.y0, x + PAGE_BUTTON_W, strip.y1}, groups[i].page,
                                            state.dynamics_page == i, accent);
        if (r.clicked) state.dynamics_page = static_cast<std::uint8_t>(i);
    }
}

// [SECTION] Meters

void gain_reduction_meter(const Ui& ui, std::string_view label, float db) {
    const Theme theme = current_palette();
    const ControlRect r = claim_rect(METER_W, METER_H);
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[SCREENS]), 6.0f);
    painter_fit_text(painter, r.cx(), r.y0 + 11.0f, {1, 1}, label, METER_LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text_owned(painter, r.cx(), r.cy() + 3.0f, {1, 1}, gain_reduction_text(db), METER_VALUE_FONT,
                           theme[ACCENT_2]);
    const float tx0 = r.x0 + 8.0f, tx1 = r.x1 - 8.0f, ty0 = r.y1 - 14.0f, ty1 = r.y1 - 8.0f;
    dl.AddRectFilled(v2(tx0, ty0), v2(tx1, ty1), im_color(theme[METER_TRACK]), 2.0f);
    const float fill = gain_reduction_fill(db);
    // Skips the zero-width bar; a NaN reading ends up here too, as gain_reduction_fill turns it
    // into 0.
    if (fill > 0.0f)
        dl.AddRectFilled(v2(tx0, ty0), v2(tx0 + fill * (tx1 - tx0), ty1), im_color(theme[ACCENT_2]), 2.0f);
}

// [SECTION] COMPRESSORS rows

namespace {

void comp1_header(const Ui& ui, HostSetter& setter, EditorState& state) {
    accent_label(ui, "COMP 1");
    type_picker(ui, setter, state, "ckind");
}

// COMP 1 has no power switch in its header and no group in the switch-on rule, so editing these
// knobs never switches anything on.
void comp1_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    Row row("comp1_row", knob_size(DYNAMICS_KNOB_SCALE).y, true);
    row.item("header", [&] { comp1_header(ui, setter, state); });
    for (const DynamicsKnob& cell : COMP1_KNOBS) knob_item(row, ui, setter, state, cell);
    row.space(PAGE_GAP);
    knob_item(row, ui, setter, state, {"schpf", "SC High-Pass", ACCENT_1});
    row.space(PAGE_GAP);
    row.item("gr", [&] {
        // Relaxed order is enough for the meters: each reading is a single number used for
        // display, and no other data is read on the strength of it.
        gain_reduction_meter(ui, "GR 1", state.shared->comp_gr.load(std::memory_order_relaxed));
    });
}

void comp2_switch_label(const Ui& ui, HostSetter& setter, EditorState& state) {
    power_heading(ui, setter, state, "c2_on", "COMP 2");
}

void comp2_header(const Ui& ui, HostSetter& setter, EditorState& state) {
    comp2_switch_label(ui, setter, state);
    type_picker(ui, setter, state, "c2kind");
}

void comp2_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    Row row("comp2_row", knob_size(DYNAMICS_KNOB_SCALE).y, true);
    row.item("header", [&] { comp2_header(ui, setter, state); });
    for (const DynamicsKnob& cell : COMP2_KNOBS) knob_item(row, ui, setter, state, cell);
    row.space(PAGE_GAP);
    // The parameters hold the type index as a float, hence the rounding before the table lookup.
    // The text comes back as one string with line breaks and is drawn line by line, each at the
    // cursor left by the one before.
    row.item("pairing", [&] {
        const std::string text =
            comp_pairing_text(static_cast<std::int32_t>(std::lround(param_plain(state, "ckind"))),
                              static_cast<std::int32_t>(std::lround(param_plain(state, "c2kind"))));
        const Rgba dim = current_palette()[TEXT_DIM];
        // For "VCA into Peak =\nfirm control, then\nthe top peaks" (48 characters) the slices are
        // 0 to 15, 16 to 34 and 35 to 48; start then becomes 49 and the loop ends.
        std::size_t start = 0;
        while (start <= text.size()) {
            // The last line has no break after it, so find returns npos; the min turns that into
            // the text's end, which also pushes start past the size and stops the loop.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const FitRect r =
                painter_fit_text(ui_painter(ui), at.x, at.y, {0, 0},
                                 std::string_view(text).substr(start, end - start), PAIRING_FONT, dim);
            // Dummy moves the ImGui cursor down past the drawn text, without which the lines would
            // overlap. The minimum sizes keep an empty line one font size tall.
            ImGui::Dummy(
                ImVec2(std::max(r.max_x - r.min_x, 1.0f), std::max(r.max_y - r.min_y, PAIRING_FONT.size)));
            start = end + 1;
        }
    });
    // Takes off the item spacing that dynamics_drawer pushed: with its 3 points the argument is 1.
    // The gap depends on that style value, so the row expects to be drawn from inside the drawer.
    row.space(4.0f - ImGui::GetStyle().ItemSpacing.x);
    row.item("gr", [&] {
        gain_reduction_meter(ui, "GR 2", state.shared->comp2_gr.load(std::memory_order_relaxed));
    });
}

void deesser_switch_label(const Ui& ui, HostSetter& setter, EditorState& state) {
    power_heading(ui, setter, state, "ds_on", "DE-ESSER");
}

// Label and lit state use the value read before the click, so they change on the next frame. The
// flip itself is left to flip_listen_switch, which reads the parameter again.
void deesser_listen_button(const Ui& ui, HostSetter& setter, EditorState& state) {
    const bool on = param_plain(state, "dslisten") > 0.5f;
    const ControlResponse r = button_at(ui, claim_rect(LISTEN_W, LISTEN_H), on ? "LISTENING" : "LISTEN", on,
                                        current_palette()[HIGHLIGHT]);
    if (r.hovered) state.hint = LISTEN_HINT;
    if (r.clicked) flip_listen_switch(setter, state, "dslisten");
}

void smart_button(const Ui& ui, HostSetter& setter, EditorState& state) {
    const bool on = param_plain(state, "dssmart") > 0.5f;
    const ControlResponse r = button_at(ui, claim_rect(LISTEN_W, SMART_H), on ? "SMART: ON" : "SMART: OFF",
                                        on, current_palette()[ACCENT_2]);
    param_menu_on_right_click(state, r, "dssmart");
    if (r.hovered) state.hint = SMART_HINT;
    // The parameter is looked up first so that an unknown id leaves no empty undo step, and the
    // step is pushed before the value changes so that undoing returns to the old setting.
    if (r.clicked)
        if (const auto ref = find_param(state, "dssmart")) {
            push_undo_step(state);
            set_param_normalized(setter, *ref, on ? 0.0f : 1.0f);
        }
}

void deesser_header(const Ui& ui, HostSetter& setter, EditorState& state) {
    deesser_switch_label(ui, setter, state);
    deesser_listen_button(ui, setter, state);
    smart_button(ui, setter, state);
}

// WHERE IT CUTS: the eight SMART bands hanging down by their cut, 12 dB filling the height.
void deesser_band_view(const Ui& ui, EditorState& state) {
    const Theme theme = current_palette();
    const ControlResponse resp = allocate_response(VIEW_W, VIEW_H, Sense::Hover);
    const ControlRect& r = resp.rect;
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[SCREENS]), 6.0f);
    painter_fit_text(painter, r.cx(), r.y0 + 9.0f, {1, 1}, "WHERE IT CUTS", DYNAMICS_VIEW_TITLE_FONT,
                     theme[TEXT_DIM]);
    // Each reading is loaded once per frame, so the bars, the frequency labels and the hover text
    // all describe the same numbers even if new ones arrive while drawing.
    std::array<float, DYN_METER_COUNT> hz{}, cut{};
    const TakeRecorder& take = *state.shared->take;
    for (std::size_t i = 0; i < DYN_METER_COUNT; ++i) {
        hz[i] = state.shared->deess_centres[i].load(std::memory_order_relaxed);
        cut[i] = take.dyn_meters[i].load(std::memory_order_relaxed);
    }
    // Eight bands share 150 - 12 = 138 points, 17.25 each, and the 1-point inset on both sides
    // leaves bars 15.25 wide. The divisor and hz[7] below both assume eight bands, so they must
    // follow any change of DYN_METER_COUNT.
    const float f0 = r.x0 + 6.0f, step = ((r.x1 - 6.0f) - f0) / 8.0f;
    const float top = r.y0 + 18.0f, span = (r.y1 - 14.0f) - top;
    for (std::size_t i = 0; i < DYN_METER_COUNT; ++i) {
        // A NaN or infinite reading is drawn as no cut, which keeps it out of the rectangle's
        // coordinates.
        const float c = std::isfinite(cut[i]) ? cut[i] : 0.0f;
        const float x0 = f0 + static_cast<float>(i) * step + 1.0f,
                    x1 = f0 + static_cast<float>(i + 1) * step - 1.0f;
        // The drop has 70 - 18 - 14 = 38 points of height, so a 3 dB cut hangs 9.5 points and 12
        // dB or more hangs all 38. The 1-point minimum keeps an idle band visible as a stub.
        const float h = std::max(1.0f, std::clamp(c / 12.0f, 0.0f, 1.0f) * span);
        dl.AddRectFilled(v2(x0, top), v2(x1, top + h),
                         im_color(c > 0.5f ? theme[ACCENT_2] : theme[METER_TRACK]), 1.0f);
    }
    painter_fit_text_owned(painter, f0, r.y1 - 6.0f, {0, 1}, fmt::format("{:.1f}k", hz[0] / 1000.0f),
                           DYNAMICS_VIEW_FREQ_FONT, theme[TEXT_DIM]);
    painter_fit_text_owned(painter, r.x1 - 6.0f, r.y1 - 6.0f, {2, 1}, fmt::format("{:.1f}k", hz[7] / 1000.0f),
                           DYNAMICS_VIEW_FREQ_FONT, theme[TEXT_DIM]);
    if (resp.hovered) state.hint = deesser_view_hint(largest_cut(hz, cut));
    // The readings move without any user input, so each draw asks for the next one; otherwise the
    // bars would stand still until something else caused a repaint.
    request_repaint(state, DYNAMICS_VIEW_REPAINT);
}

// The SMART state is read once, before the header draws the button that can flip it. The caption
// and the choice of cells below therefore agree within a frame, and a click rearranges the row on
// the next one.
void deesser_row(const Ui& ui, HostSetter& setter, EditorState& state) {
    const bool smart = param_plain(state, "dssmart") > 0.5f;
    Row row("deesser_row", knob_size(DYNAMICS_KNOB_SCALE).y, true);
    row.item("header", [&] { deesser_header(ui, setter, state); });
    knob_item(row, ui, setter, state, {"deess", "Amount", ACCENT_2});
    knob_item(row, ui, setter, state, {"dsfreq", "Frequency", ACCENT_2}, smart ? "From" : "Frequency");
    // The band view takes the place of the two Band B knobs. Hiding them writes nothing, so
    // "deess2" and "dsfreq2" keep their values for when SMART is off.
    if (smart) {
        row.item("where", [&] { deesser_band_view(ui, state); });
    } else {
        knob_item(row, ui, setter, state, {"deess2", "Band B", HIGHLIGHT});
        knob_item(row, ui, setter, state, {"dsfreq2", "Band B Freq", HIGHLIGHT});
    }
    knob_item(row, ui, setter, state, {"dsmix", "DS Mix", ACCENT_3});
    row.space(PAGE_GAP);
    row.item("gr", [&] {
        gain_reduction_meter(ui, "S CUT", state.shared->deess_cut.load(std::memory_order_relaxed));
    });
}

}  // namespace

// The tighter spacing applies to all three rows, and comp2_row reads it back for its own gap. Push
// and pop must stay paired: a return between them would leave the spacing on for whatever is drawn
// next.
void dynamics_drawer(const Ui& ui, HostSetter& setter, EditorState& state) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3.0f, 2.0f));
    comp1_row(ui, setter, state);
    comp2_row(ui, setter, state);
    deesser_row(ui, setter, state);
    ImGui::PopStyleVar();
}

}  // namespace keld
