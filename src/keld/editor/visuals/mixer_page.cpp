/*
 * Draws the mixer page afresh every frame and turns input on it into parameter, solo, tab and
 * chain-order changes. mixer_page gathers the frame's context in one Page, and the strip functions
 * draw from it: INPUT, the sections in display order, then OUTPUT. Two fields tie the steps
 * together: solo is one read of the shared mask, so the strips agree for the whole frame, and
 * drop_x carries a finished name drag from strip_name to drop. So drop must run after the section
 * strips, which also puts its marker on top of them. The dragged section itself is kept in
 * EditorState, because a drag spans many frames.
 */
#include "keld/editor/visuals/mixer_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/child_area.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/mixer_model.h"
#include "keld/editor/visuals/mixer_output_card.h"

// Index
// - [SECTION] Texts
// - [SECTION] Meter and readout
// - [SECTION] Strips
// - [SECTION] Drop
// - [SECTION] Page

namespace keld {

namespace {

// [SECTION] Texts

constexpr std::string_view DESCRIPTION =
    "Every section in chain order: on/off, level, dry/wet, width, pan and solo. Drag a name to move a "
    "section; "
    "click it to open it.";
constexpr std::string_view GAIN_FADER_HINT =
    "drag up/down \u00b7 shift = fine \u00b7 double-click = type a value (d = 0 dB)";
constexpr std::string_view MIX_FADER_HINT =
    "drag up/down = dry/wet \u00b7 shift = fine \u00b7 double-click = type a value (d = 100%)";
constexpr std::string_view HARMONY_NAME_HINT =
    "HARMONY: click to open it \u00b7 it moves with TUNE (the harmonies are made by the tuner)";
constexpr std::string_view SOLO_HELP =
    "Hear only this section: every other section lets the vocal pass through untouched (their settings are "
    "kept). Ctrl+click SOLO on other sections to hear several together (like a mixer's solo). Click a soloed "
    "section again to hear the full chain. Solo is never saved and ends when you close the window.";
constexpr std::string_view SOLO_USAGE =
    "click = only this section \u00b7 ctrl+click = add / remove \u00b7 click again = full chain";
constexpr std::string_view PAN_METER_HINT =
    "Pan meter: where the output sits right now (the dot in the middle = centered). The chip under it pans "
    "the "
    "whole output.";
constexpr std::string_view LEAD_ONLY_DROP_HINT =
    "Drop between TUNE and HARMONY: this section shapes only your lead vocal, before the harmonies join";
constexpr std::string_view DROP_HINT = "Drop to move this section \u00b7 the sound follows the new order";

constexpr std::int64_t MIXER_VISUAL_TAP = 9;
// Share of colour left in a meter segment when its section is switched off or silenced by another
// section's solo.
constexpr float UNLIT_SHARE = 0.35f;

// ImGui can report a placeholder position when there is no valid mouse. Returning nullopt keeps
// that coordinate from becoming a drop point.
std::optional<float> pointer_x() {
    if (!ImGui::IsMousePosValid()) return std::nullopt;
    return ImGui::GetIO().MousePos.x;
}

// A parameter that can't be found counts as on, so its strip is drawn lit rather than dimmed.
// Otherwise the plain value is split at 0.5.
bool switch_on(const EditorState& state, std::string_view id) {
    const auto ref = find_param(state, id);
    return !ref || ref->param->plain_value() > 0.5f;
}

}  // namespace

// [SECTION] Meter and readout

float draw_level_meter(const Ui& ui, const EditorState& state, std::optional<std::size_t> column,
                       const ControlRect& rect, bool lit) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ui_painter(ui).draw_list;
    // The track is painted before the column test, so a strip without a history column still shows
    // an empty meter.
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[SCREENS]), 3.0f);
    if (!column) return -std::numeric_limits<float>::infinity();
    const float level = meter_level_db(history_source(state), *column);
    const float h = rect.height();
    const std::size_t count = meter_segment_count(level, h);
    for (std::size_t j = 0; j < count; ++j) {
        // The colour depends on the segment's place in the meter, not on the current level, so a
        // segment keeps its colour while the bar rises and falls above it.
        const SegmentColor kind = meter_segment_color(j, h);
        Rgba c = kind == SegmentColor::Red         ? Rgba{240, 80, 80, 255}
                 : kind == SegmentColor::Highlight ? theme[HIGHLIGHT]
                                                   : theme[ACCENT_1];
        if (!lit) c = fade(c, UNLIT_SHARE);
        // Segments stack upwards from the bottom edge: number 0 fills the lowest 3 px, and each
        // later one starts one pitch higher.
        const float y = rect.y1 - METER_SEGMENT_PITCH * static_cast<float>(j);
        dl.AddRectFilled(v2(rect.x0 + 1, y - 3), v2(rect.x1 - 1, y), im_color(c));
    }
    // Callers hand this value to draw_strip_readout, so the number and the bar come from the same
    // history read.
    return level;
}

// Both lines are centred between the strip's edges and limited to its width less 4 px. A strip
// from 100 to 160 centres them at 130 with 56 px of room.
void draw_strip_readout(const Painter& painter, float left, float right, float y, float level_db,
                        std::optional<std::string_view> value) {
    const Theme theme = current_palette();
    const float cx = (left + right) * 0.5f, width = right - left - 4;
    draw_fit_text_owned(painter, cx, y + 11, CENTRE, readout_level_text(level_db),
                        {FontFamily::Monospace, 10.0f}, theme[TEXT_DIM], width);
    if (value)
        draw_fit_text(painter, cx, y + 25, CENTRE, *value, {FontFamily::Monospace, 10.0f}, theme[ACCENT_2],
                      width);
}

namespace {

// [SECTION] Strips

struct Page {
    // The references bind to mixer_page's arguments and to the painter's draw list, so a Page must
    // not outlive the call that made it.
    const Ui& ui;
    HostSetter& setter;
    EditorState& state;
    Painter painter;
    ImDrawList& dl;
    Theme theme;
    // One bit per soloed section, 0 when nothing is soloed. It is not updated when a button
    // changes the shared mask, so a solo click shows from the next frame at the earliest.
    std::uint64_t solo = 0;
    std::optional<float> drop_x;  // where a name drag ended this frame
};

void strip_body(Page& p, const ControlRect& s, Rgba outline) {
    p.dl.AddRectFilled(v2(s.x0, s.y0), v2(s.x1, s.y1), im_color(with_alpha(p.theme[SCREENS], 150)), 8.0f);
    p.dl.AddRect(v2(s.x0, s.y0), v2(s.x1, s.y1), im_color(outline), 8.0f, 0, 1.0f);
}

void strip_caption(Page& p, const ControlRect& s, std::string_view caption) {
    draw_fit_text(p.painter, s.cx(), s.y0 + 12, CENTRE, caption, {FontFamily::Proportional, 10.5f},
                  p.theme[TEXT], s.width() - 6);
}

void dash(Page& p, const ControlRect& r) {
    draw_fit_text(p.painter, r.cx(), r.cy(), CENTRE, "-", {FontFamily::Proportional, 10.0f},
                  p.theme[TEXT_DIM], r.width());
}

// A gain fader ("in", "out") with its meter and readout: INPUT's and OUTPUT's middle rows.
void gain_rows(Page& p, const ControlRect& s, std::size_t column, std::string_view gain_id) {
    const StripRows rows = strip_rows(s);
    // Lit regardless of solo: soloing dims section strips only, while INPUT and OUTPUT stay at
    // full colour.
    const float level = draw_level_meter(p.ui, p.state, column, rows.meter, true);
    std::optional<std::string> value;
    if (const auto gain = find_param(p.state, gain_id)) {
        vertical_fader(p.ui, p.setter, p.state, *gain, rows.fader, p.theme[ACCENT_1], GAIN_FADER_HINT);
        // Read after the fader has run, so a change it has already applied appears in this frame's
        // readout. Without the parameter, the strip keeps its meter and level but has no fader or
        // second line.
        value = signed_db_text(gain->param->plain_value());
    }
    draw_strip_readout(p.painter, s.x0, s.x1, rows.readout_y, level, value);
}

void input_strip(Page& p, const ControlRect& s) {
    strip_body(p, s, p.theme[EDGES]);
    strip_caption(p, s, "INPUT");
    gain_rows(p, s, INPUT_METER_COLUMN, "in");
}

void placeholder(Page& p, const ControlRect& r, std::string_view title, std::string_view row) {
    p.dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(with_alpha(p.theme[SCREENS], 120)), 4.0f);
    painter_fit_text(p.painter, r.cx(), r.cy(), CENTRE, "-", {FontFamily::Monospace, 9.5f},
                     p.theme[TEXT_DIM]);
    // The title separates the strips and the row name separates the two placeholders within one
    // strip. Without both, several hover areas would share an id.
    const ImGuiID id = combine_id(combine_id(combine_id(area_id(), "mixph"), title), row);
    if (control_response(id, r, Sense::Hover).hovered)
        p.state.hint = fmt::format(
            "{} changes pitch rather than adding a sound, so it has no width or pan. Use HARMONY's to place "
            "the "
            "harmonies.",
            title);
}

void strip_name(Page& p, std::uint8_t tab, const ControlRect& s, const StripRows& rows, bool bright) {
    const SectionTab& row = SECTION_TABS[tab];
    const bool harmony = tab == HARMONY_TAB;
    const ImGuiID id = combine_id(combine_id(area_id(), "mixhead"), row.title);
    // HARMONY senses clicks only, since it moves with TUNE and can't be dragged by itself. The
    // early return below matches this by skipping the drag handling.
    const ControlResponse resp =
        learnable_control(p.ui, control_response(id, rows.name, harmony ? Sense::Click : Sense::ClickAndDrag),
                          fmt::format("Mixer {}", row.title));
    p.dl.AddRectFilled(v2(s.x0 + 2, s.y0 + 2), v2(s.x1 - 2, s.y0 + 22),
                       im_color(p.theme[resp.hovered ? HOVER : PANELS_RAISED]), 6.0f);
    draw_fit_text(p.painter, s.cx(), s.y0 + 12, CENTRE, row.title, {FontFamily::Proportional, 10.0f},
                  p.theme[bright ? TEXT : TEXT_DIM], s.width() - 8);
    EditorState& state = p.state;
    // Held back while a section is being dragged, so names passing under the pointer don't offer
    // to open themselves in the middle of a move.
    if (resp.hovered && !state.section_drag)
        state.hint = harmony ? std::string(HARMONY_NAME_HINT)
                             : fmt::format(
                                   "{}: click to open it \u00b7 drag left/right to move it in the "
                                   "processing chain",
                                   row.title);
    if (resp.clicked) {
        state.selected_tab = tab;
        state.mixer_open = false;
        state.quick_view = false;  // the section itself shows, not the QUICK view
    }
    if (harmony) return;
    // Stores the chain section, not the tab index, because the slot search, the move and the label
    // lookup in drop all work with that number.
    if (resp.drag_started) state.section_drag = row.chain_section;
    // Only the position is recorded here. The move waits for drop, when every strip of this frame
    // has been drawn from the same order. Without a valid pointer no drop is recorded, and drop
    // ends the drag once no button is down.
    if (resp.drag_stopped && state.section_drag)
        if (const auto px = pointer_x()) p.drop_x = *px;
}

void solo_button(Page& p, std::uint8_t tab, const ControlRect& r, bool soloed) {
    const std::string_view title = SECTION_TABS[tab].title;
    const ControlResponse resp = button_at(p.ui, r, "S", soloed, p.theme[HIGHLIGHT]);
    if (resp.hovered) {
        p.state.hint = fmt::format("Solo {}: {}", title, SOLO_HELP);
        p.state.hover_help =
            HoverHelp{fmt::format("Solo {}", title), soloed ? "ON" : "OFF", SOLO_HELP, SOLO_USAGE};
    }
    if (resp.clicked) toggle_solo(p.ui, p.state, tab);
}

void section_strip(Page& p, std::uint8_t tab, const ControlRect& s, bool last) {
    const SectionTab& row = SECTION_TABS[tab];
    const MixerStrip& strip = MIXER_STRIPS[tab];
    EditorState& state = p.state;
    // Sampled before the power switch below runs, so switching a section dims or lights its strip
    // from the next frame.
    const bool enabled = switch_on(state, row.on_off_id);
    const bool soloed = (p.solo & tab_solo_bit(tab)) != 0;
    // With an empty mask every section is audible; otherwise only those whose bit is set. If just
    // one section is soloed, all other strips get a dim name and meter, even when switched on.
    const bool audible = p.solo == 0 || soloed;
    const StripRows rows = strip_rows(s);

    strip_body(p, s, p.theme[soloed ? HIGHLIGHT : state.selected_tab == tab ? ACCENT_2 : EDGES]);
    strip_name(p, tab, s, rows, enabled && audible);
    if (const auto on = find_param(state, row.on_off_id))
        child_area(combine_id(combine_id(area_id(), "mixpower"), row.title), rows.power,
                   [&] { (void)power_switch(p.ui, p.setter, state, *on); });

    const float level = draw_level_meter(p.ui, state, strip.meter_column, rows.meter, enabled && audible);
    // Without a column the level is minus infinity, so the dash over the empty meter tells "no
    // meter here" apart from silence.
    if (!strip.meter_column) dash(p, rows.meter);
    std::optional<std::string> value;
    // An empty id means the section has no dry/wet control. That case and an id that isn't found
    // both end in the dash instead of a fader.
    const auto mix = strip.dry_wet.empty() ? std::nullopt : find_param(state, strip.dry_wet);
    if (mix) {
        vertical_fader(p.ui, p.setter, state, *mix, rows.fader, p.theme[soloed ? HIGHLIGHT : ACCENT_2],
                       MIX_FADER_HINT);
        value = fmt::format("{:.0f}%", mix->param->plain_value());
    } else {
        dash(p, rows.fader);
    }
    draw_strip_readout(p.painter, s.x0, s.x1, rows.readout_y, level, value);

    const auto width = strip.width.empty() ? std::nullopt : find_param(state, strip.width);
    const auto pan = strip.pan.empty() ? std::nullopt : find_param(state, strip.pan);
    // Width and pan come as a pair: if either is missing, both rows show placeholders that explain
    // why.
    if (width && pan) {
        pan_width_drag(p.ui, p.setter, state, *width, rows.width, p.theme[soloed ? HIGHLIGHT : ACCENT_1],
                       true, row.section);
        pan_width_drag(p.ui, p.setter, state, *pan, rows.pan, p.theme[soloed ? HIGHLIGHT : ACCENT_3], true,
                       row.section);
    } else {
        placeholder(p, rows.width, row.title, "width");
        placeholder(p, rows.pan, row.title, "pan");
    }
    solo_button(p, tab, rows.solo, soloed);
    // The chevron points to the next section in the chain, so the last one has none.
    if (!last)
        painter_fit_text(p.painter, s.x1 + 2, rows.meter.cy(), CENTRE, "\u203a",
                         {FontFamily::Proportional, 11.0f}, with_alpha(p.theme[TEXT_DIM], 120));
}

void output_strip(Page& p, const ControlRect& s) {
    strip_body(p, s, p.theme[EDGES]);
    strip_caption(p, s, "OUTPUT");
    gain_rows(p, s, OUTPUT_METER_COLUMN, "out");
    const StripRows rows = strip_rows(s);
    EditorState& state = p.state;

    // Pan meter on the width row.
    SharedState& shared = *state.shared;
    // The two peaks are separate relaxed reads, enough for a display that is redrawn each frame
    // and orders no other data.
    const float pos = pan_meter_position(shared.output_peaks[0].load(std::memory_order_relaxed),
                                         shared.output_peaks[1].load(std::memory_order_relaxed));
    const float b = s.y1, tx0 = s.x0 + 8, tx1 = s.x1 - 8, mid = (tx0 + tx1) * 0.5f;
    p.dl.AddRectFilled(v2(tx0, b - 61), v2(tx1, b - 57), im_color(p.theme[METER_TRACK]), 2.0f);
    p.dl.AddLine(v2(mid, b - 64), v2(mid, b - 54), im_color(p.theme[TEXT_DIM]), 1.0f);
    // Position 0 is the middle of the track, and -1 and 1 are its ends. On a track from 8 to 68, a
    // position of 0.5 puts the dot at 38 + 0.5 * 60 * 0.5 = 53.
    p.dl.AddCircleFilled(v2(mid + pos * (tx1 - tx0) * 0.5f, b - 59), 3.5f, im_color(p.theme[ACCENT_1]));
    if (control_response(combine_id(area_id(), "mixpanmeter"), rows.width, Sense::Hover).hovered)
        state.hint = PAN_METER_HINT;

    if (const auto outpan = find_param(state, "outpan"))
        pan_width_drag(p.ui, p.setter, state, *outpan, rows.pan, p.theme[ACCENT_3], false, 0);

    // The solo row stays blank unless something is soloed, so UNSOLO appears only when it has an
    // effect.
    if (p.solo == 0) return;
    const ControlResponse unsolo = button_at(p.ui, rows.solo, "UNSOLO", true, p.theme[HIGHLIGHT]);
    if (unsolo.hovered)
        state.hint = fmt::format("Stop soloing {} and hear the full chain again", solo_section_names(p.solo));
    // Clears every bit at once, however many sections were soloed together.
    if (unsolo.clicked) shared.solo_mask.store(0, std::memory_order_relaxed);
}

// [SECTION] Drop

void drop(Page& p, const TabRow& band, float band_right, float top, float bottom) {
    EditorState& state = p.state;
    const auto px = pointer_x();
    if (state.section_drag && px) {
        // Keeps the marker search and the floating label within the section strips, even when the
        // pointer is over INPUT, OUTPUT or outside the page. The clamp needs origin_x to be no
        // greater than band_right.
        const float x = std::clamp(*px, band.origin_x, band_right);
        const DropSlot slot = drop_slot_at(state, band, x, *state.section_drag);
        if (slot.found)
            p.dl.AddLine(v2(slot.marker_x, top - 4), v2(slot.marker_x, bottom + 4),
                         im_color(p.theme[HIGHLIGHT]), 3.0f);
        const float w = band.tab_width;
        // The floating label is 20 px wider than a strip and centred on the pointer: for an 80 px
        // strip it reaches 50 px to each side.
        p.dl.AddRectFilled(v2(x - (w + 20) * 0.5f, top), v2(x + (w + 20) * 0.5f, top + 24),
                           im_color(with_alpha(p.theme[ACCENT_2], 140)), 6.0f);
        // The index is capped at the last label, so an out-of-range section number can't read past
        // the array.
        draw_fit_text(p.painter, x, top + 12, CENTRE,
                      SECTION_LABELS[std::min<std::size_t>(*state.section_drag, SECTION_LABELS.size() - 1)],
                      {FontFamily::Proportional, 10.0f}, p.theme[TEXT], w + 16);
        // Written after the strips have set their hints, so the drop hint replaces theirs during a
        // drag.
        state.hint = slot.harmony_side == HARM_SIDE_LEFT ? LEAD_ONLY_DROP_HINT : DROP_HINT;
    }
    // Uses the release position saved by strip_name with the same clamp as the marker, so the
    // section lands where the marker search looked.
    if (p.drop_x && state.section_drag)
        move_section_to(state, band, std::clamp(*p.drop_x, band.origin_x, band_right), *state.section_drag);
    // Ends a drag whose release was never recorded as a drop. On the drop frame itself this is
    // skipped, because drop_x is set.
    if (!p.drop_x && !ImGui::IsAnyMouseDown()) state.section_drag.reset();
}

}  // namespace

// [SECTION] Page

void mixer_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r) {
    SharedState& shared = *state.shared;
    // Stored again on each frame the page is drawn, so the selection holds for as long as the page
    // shows.
    shared.take->visual_selector.store(MIXER_VISUAL_TAP, std::memory_order_relaxed);
    const Painter painter = ui_painter(ui);
    Page p{ui, setter, state, painter, *painter.draw_list, current_palette()};
    p.solo = shared.solo_mask.load(std::memory_order_relaxed);

    draw_raised_panel(painter, r, p.theme[PANELS], 14);
    draw_glow_text(painter, r.x0 + 18, r.y0 + 24, LEFT_MIDDLE, "MIXER", {FontFamily::Proportional, 20.0f},
                   p.theme[TEXT]);
    draw_fit_text(painter, r.x0 + 100, r.y0 + 25, LEFT_MIDDLE, DESCRIPTION, {FontFamily::Proportional, 11.5f},
                  p.theme[TEXT_DIM], r.width() - 230);
    // Closing only clears the flag; the rest of the page is still drawn in this frame.
    if (button_at(ui, {r.x1 - 100, r.y0 + 10, r.x1 - 14, r.y0 + 38}, "CLOSE", false, p.theme[ACCENT_2])
            .clicked)
        state.mixer_open = false;

    const std::array<std::uint8_t, TAB_COUNT> order = tab_display_order(state);
    // Two extra slots hold INPUT and OUTPUT. With 12 sections there would be 14: INPUT at 0,
    // sections at 1 to 12, OUTPUT at 13.
    const std::size_t count = order.size() + 2;
    input_strip(p, mixer_strip_rect(r, 0, count));
    for (std::size_t i = 0; i < order.size(); ++i)
        section_strip(p, order[i], mixer_strip_rect(r, i + 1, count), i + 1 == order.size());
    output_strip(p, mixer_strip_rect(r, count - 1, count));

    // The drop band runs from the first section strip to the last, leaving out INPUT and OUTPUT,
    // so nothing can be dropped before or after them.
    const ControlRect first = mixer_strip_rect(r, 1, count), last = mixer_strip_rect(r, count - 2, count);
    drop(p, TabRow{order, first.x0, first.width(), MIXER_STRIP_GAP}, last.x1, first.y0, first.y1);

    mixer_output_card(ui, state, mixer_card_rect(r));
}

}  // namespace keld
