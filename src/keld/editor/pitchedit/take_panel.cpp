/*
 * Draws the take strip and its AT and OUT menus, and acts on their clicks in the same pass.
 * take_panel works out once per frame whether the take is empty, which output is chosen and how
 * the WAV stands, then passes that on to the render area and the MIDI button. Menu choices go into
 * the parameter fields pe_capture_at and pe_out, while the open menu and a pending playback are
 * kept in state.pitch_edit. A render is followed and cancelled through the shared render_busy,
 * render_progress and render_cancel atomics, so the strip never waits for it.
 */
#include "keld/editor/pitchedit/take_panel.h"

// Index
// - [SECTION] Take menu
// - [SECTION] Strip

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/section_tabs.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/pitchedit/take_playback.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/pitchedit/take_export.h"
#include "keld/stages/take/take_store.h"
#include "platform/file_handoff.h"

namespace keld {
namespace {

constexpr Rgba STOP_GREEN{60, 210, 140, 255};
constexpr FitFont CAPTION{FontFamily::Proportional, 10.5f};
constexpr FitFont TAKE_FONT{FontFamily::Proportional, 10.0f};
constexpr FitFont TAKE_NOTE_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont HEADING_FONT{FontFamily::Proportional, 11.0f};
constexpr float AT_W = 230.0f;
constexpr float OUT_W = 250.0f;

// The take settings here are read and written through this one choice: the instance's own
// parameters when they are set, otherwise state.params. Bypassing it could write one object and
// read the other.
KeldParams& instance_params(const EditorState& state) {
    return state.instance_params ? *state.instance_params : *state.params;
}

void toast(EditorState& state, std::string text) {
    state.assist_log.push_back({false, std::move(text)});
}

// Rows of the OUT menu: the section tabs in display order, PITCH EDIT left out.
std::vector<std::uint8_t> output_rows(const EditorState& state) {
    // The entries are indexes into SECTION_TABS, not section ids; get the id from
    // SECTION_TABS[tab].section before building a mask bit.
    std::vector<std::uint8_t> rows;
    for (std::uint8_t tab : tab_display_order(state))
        if (SECTION_TABS[tab].section != section::PITCH_EDIT) rows.push_back(tab);
    return rows;
}

// Sections the take already holds: the chain up to and including its capture point.
std::uint64_t sections_in_take(const EditorState& state) {
    // This is the capture point held by the take's store, not the choice in the AT menu. The two
    // can differ after the choice is changed and before the next capture.
    const std::uint8_t point = state.shared->take->store.capture_point.load(std::memory_order_relaxed);
    if (point == TAKE_AT_INPUT) return 0;
    const ChainOrder order = current_chain_order(state);
    // A capture point that is no longer in the chain order gives no place to stop, so the full
    // mask is returned.
    if (std::ranges::find(order, point) == order.end()) return ALL_SECTIONS_MASK;
    std::uint64_t in = 0;
    for (SectionId id : order) {
        in |= std::uint64_t{1} << id;
        // Harmony runs with the tuner: it is in the take when the tuner is.
        if (id == section::TUNE) in |= std::uint64_t{1} << section::HARMONY;
        // Leaving the loop after the bit is set makes the capture point itself part of the result:
        // with the order A, B, C and the point B, the mask holds A and B.
        if (id == point) break;
    }
    return in;
}

void write_out(EditorState& state, std::uint64_t value) {
    // write() can come back empty; the value is then dropped and the menu goes on showing what is
    // stored.
    if (auto w = instance_params(state).fields.pe_out.write()) *w = value;
}

std::string out_caption(TakeOutput out) {
    if (out.mode == 0) return "OUT: VOCAL ONLY";
    if (out.mode == 1) return "OUT: FULL CHAIN";
    // Modes 0 and 1 are dealt with above, so the mask counts only for a custom choice. A single
    // section is named, while three set bits read "OUT: 3 SECTIONS".
    if (std::popcount(out.mask) == 1) return fmt::format("OUT: {}", output_sections_text(out.mask));
    return fmt::format("OUT: {} SECTIONS", std::popcount(out.mask));
}

std::string out_hover(TakeOutput out) {
    const std::string what =
        out.mode == 0   ? std::string("only your edited vocal, no effects")
        : out.mode == 1 ? std::string("the whole chain")
                        : fmt::format("your edited vocal through {}", output_sections_text(out.mask));
    return fmt::format(
        "What PLAY and the WAV contain: {}. Click to tick the sections you want (VOCAL ONLY = just your "
        "edited "
        "vocal, FULL CHAIN = everything you hear).",
        what);
}

// The box is 13 points high and centred on cy, so with cy = 100 it runs from 93.5 to 106.5. faint
// lowers only the fill's opacity; out_rows uses it for sections that are already in the take.
void check_box(ImDrawList& dl, float x, float cy, bool ticked, bool faint, const Theme& theme) {
    const float y = cy - 6.5f;
    if (ticked)
        dl.AddRectFilled(v2(x, y), v2(x + 13.0f, y + 13.0f), im_color(theme[ACCENT_2], faint ? 90 : 220),
                         3.0f);
    dl.AddRect(v2(x, y), v2(x + 13.0f, y + 13.0f), im_color(theme[EDGES]), 3.0f, 0, 1.0f);
    if (ticked) {
        const ImU32 c = im_color(theme[TEXT]);
        dl.AddLine(v2(x + 3.0f, cy), v2(x + 5.5f, cy + 3.0f), c, 2.0f);
        dl.AddLine(v2(x + 5.5f, cy + 3.0f), v2(x + 10.0f, cy - 3.5f), c, 2.0f);
    }
}

void at_rows(const Ui& ui, EditorState& state, const ControlRect& box, bool& close) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    // INPUT comes first, followed by the capture points the current chain order allows. take_menu
    // sizes the window for this same count, one more than capture_points returns, so both must
    // change together.
    std::vector<std::uint8_t> points{TAKE_AT_INPUT};
    for (SectionId id : capture_points(current_chain_order(state))) points.push_back(id);
    const std::uint8_t chosen = effective_capture_point(state);
    float y = box.y0 + 28.0f;
    for (const std::uint8_t point : points) {
        const ControlRect row{box.x0 + 6.0f, y, box.x1 - 6.0f, y + TAKE_MENU_ROW_H};
        // The id is built from the capture point and not from the row number, so a control keeps
        // its identity when the chain order moves its row.
        const ImGuiID id = combine_id(combine_id(area_id(), "takeat"), point);
        const ControlResponse r =
            learnable_control(ui, control_response(id, row, Sense::Click), "Capture at");
        if (r.hovered) dl.AddRectFilled(v2(row.x0, row.y0), v2(row.x1, row.y1), im_color(theme[HOVER]), 5.0f);
        const float cx = box.x0 + 16.0f, cy = row.cy();
        dl.AddCircle(v2(cx, cy), 6.0f, im_color(theme[TEXT_DIM]), 0, 1.5f);
        if (point == chosen) dl.AddCircleFilled(v2(cx, cy), 3.5f, im_color(theme[ACCENT_1]));
        const std::string caption = point == TAKE_AT_INPUT
                                        ? std::string("INPUT (the raw vocal)")
                                        : fmt::format("AFTER {}", take_section_name(point));
        painter_fit_text_owned(painter, box.x0 + 30.0f, cy, {0, 1}, caption, CAPTION, theme[TEXT]);
        if (r.hovered)
            state.hint = point == TAKE_AT_INPUT
                             ? std::string("Record the vocal exactly as it comes into ZT KELD.")
                             : fmt::format(
                                   "Record the vocal after {} (and every section before it). Those sections "
                                   "are then part of the take, so they are not added again when you render.",
                                   take_section_name(point));
        if (r.clicked) {
            if (auto w = instance_params(state).fields.pe_capture_at.write()) *w = point;
            // Picking a point is a single choice, so it closes the menu. The OUT menu has no such
            // step and stays open for several ticks.
            close = true;
        }
        y += TAKE_MENU_ROW_H;
    }
    painter_fit_text(painter, box.x0 + 10.0f, y + 10.0f, {0, 1},
                     "Only sections before TUNE. Capture again after changing.", TAKE_NOTE_FONT,
                     theme[TEXT_DIM]);
}

void out_rows(const Ui& ui, EditorState& state, const ControlRect& box) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    const TakeOutput out = take_output_mode(instance_params(state));
    // The ticks below are drawn from out.mask, while a click flips a bit of this stored value.
    std::uint64_t stored = 0;
    if (const auto r = instance_params(state).fields.pe_out.read()) stored = *r;
    const std::uint64_t in_take = sections_in_take(state);
    float y = box.y0 + 28.0f;
    for (const std::uint8_t tab : output_rows(state)) {
        const SectionTab& t = SECTION_TABS[tab];
        const std::uint64_t bit = std::uint64_t{1} << t.section;
        // Sections recorded into the take can't be taken out or added again. Their rows are shown
        // ticked and dim, get no hover fill or hint, and ignore clicks.
        const bool taken = (in_take & bit) != 0;
        const bool set = (out.mask & bit) != 0;
        const ControlRect row{box.x0 + 6.0f, y, box.x1 - 6.0f, y + TAKE_MENU_ROW_H};
        const ImGuiID id = combine_id(combine_id(area_id(), "takeout"), tab);
        const ControlResponse r =
            learnable_control(ui, control_response(id, row, Sense::Click), "Output section");
        if (r.hovered && !taken)
            dl.AddRectFilled(v2(row.x0, row.y0), v2(row.x1, row.y1), im_color(theme[HOVER]), 5.0f);
        check_box(dl, box.x0 + 9.5f, row.cy(), set || taken, taken, theme);
        const std::string caption =
            taken ? fmt::format("{}  (already in the take)", t.title) : std::string(t.title);
        painter_fit_text_owned(painter, box.x0 + 30.5f, row.cy(), {0, 1}, caption, CAPTION,
                               taken ? theme[TEXT_DIM] : theme[TEXT]);
        if (!taken) {
            if (r.hovered)
                state.hint = fmt::format("{} {} in the preview and the WAV",
                                         set ? "Untick to leave" : "Tick to put", t.title);
            // XOR flips just this section and leaves the others alone: stored 0b0101 with bit
            // 0b0100 becomes 0b0001, and a second click restores it.
            if (r.clicked) write_out(state, stored ^ bit);
        }
        y += TAKE_MENU_ROW_H;
    }
    // Two buttons share the row with three gaps of 6 points, which is where the 18 comes from: a
    // box 250 wide gives two buttons of 116.
    const float w = (box.width() - 18.0f) / 2.0f;
    const ControlRect vocal{box.x0 + 6.0f, y + 4.0f, box.x0 + 6.0f + w, y + 28.0f};
    const ControlRect full{vocal.x1 + 6.0f, y + 4.0f, vocal.x1 + 6.0f + w, y + 28.0f};
    const ControlResponse v = button_at(ui, vocal, "VOCAL ONLY", out.mode == 0, theme[ACCENT_1]);
    if (v.hovered) state.hint = "Untick everything: just your vocal with the pitch edits, no effects";
    // VOCAL ONLY and FULL CHAIN overwrite the whole mask, so a custom set of ticks is lost when
    // either is clicked.
    if (v.clicked) write_out(state, 0);
    const ControlResponse f = button_at(ui, full, "FULL CHAIN", out.mode == 1, theme[ACCENT_1]);
    if (f.hovered) state.hint = "Tick everything: the whole chain as you hear it (with Mix and Auto Loud)";
    if (f.clicked) write_out(state, ALL_SECTIONS_MASK);
    painter_fit_text(painter, box.x0 + 10.0f, y + 42.0f, {0, 1},
                     "Your pitch edits are always in. A SOLO never changes the WAV.", TAKE_NOTE_FONT,
                     theme[TEXT_DIM]);
}

// The render area's three states.
void render_area(const Ui& ui, EditorState& state, const ControlRect& area, bool empty,
                 const WavStatus& wav) {
    SharedState& sh = *state.shared;
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    // The states are tested in order of precedence: a running render hides everything else, then a
    // missing or outdated WAV offers the render button, and only a current WAV becomes a drag
    // handle. The first two return early, so exactly one control is active in this area per frame.
    if (sh.render_busy.load(std::memory_order_acquire) != 0) {
        const ControlResponse r = learnable_control(
            ui, control_response(combine_id(area_id(), "render_cancel"), area, Sense::Click), "Cancel");
        // Progress is counted in thousandths and capped at 1000 so the bar can't outgrow its area:
        // 450 gives 0.45 and "RENDERING 45%". A relaxed load will do, as the number is only drawn.
        const float progress = std::min(sh.render_progress.load(std::memory_order_relaxed), 1000u) / 1000.0f;
        dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[SCREENS]), 5.0f);
        dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x0 + area.width() * progress, area.y1),
                         im_color(theme[ACCENT_1], 120), 5.0f);
        painter_fit_text_owned(painter, area.cx(), area.cy(), {1, 1},
                               fmt::format("RENDERING {:.0f}%", progress * 100.0f), CAPTION, theme[TEXT]);
        if (r.hovered) state.hint = "Rendering the take. Click to cancel.";
        if (r.clicked) {
            // This only asks the render to stop; the area keeps its busy look until render_busy
            // reads 0. Clearing play_when_done drops the pending playback and turns the PLAY
            // button's caption back from WAIT...
            sh.render_cancel.store(1, std::memory_order_relaxed);
            state.pitch_edit.play_when_done = false;
        }
        return;
    }
    if (!wav.current) {
        // The button gets no caption of its own, because the text is painted over it in a larger
        // font and dimmed when there is no take.
        const ControlResponse r = button_at(ui, area, "", false, theme[ACCENT_2]);
        painter_fit_text(painter, area.cx(), area.cy(), {1, 1}, empty ? "CAPTURE FIRST" : "RENDER WAV",
                         {FontFamily::Proportional, 12.5f}, empty ? theme[TEXT_DIM] : theme[ACCENT_2]);
        if (r.hovered)
            state.hint =
                empty ? "Press CAPTURE and play the song in your DAW: ZT KELD records the vocal so it can "
                        "export it."
                      : "Render the take with your edits to a WAV (32-bit float). Then drag it into the DAW.";
        // An empty take ignores the click and leaves the explaining to the hint. The false marks a
        // render for the file alone, where the PLAY button passes true.
        if (r.clicked && !empty) start_take_render(state, false);
        return;
    }
    const ControlResponse r = control_response(combine_id(area_id(), "wav_drag"), area, Sense::ClickAndDrag);
    const bool active = r.hovered || r.dragged;
    dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[ACCENT_2], active ? 150 : 90),
                     5.0f);
    dl.AddRect(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[ACCENT_2]), 5.0f, 0, 1.0f);
    // Six dots, two across and three down at 5-point spacing, form a grip that shows the area can
    // be dragged.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            dl.AddCircleFilled(v2(area.x0 + 10.0f + 5.0f * i, area.cy() - 5.0f + 5.0f * j), 1.4f,
                               im_color(theme[TEXT]));
    painter_fit_text(painter, area.cx() + 8.0f, area.cy(), {1, 1}, "DRAG WAV INTO DAW", CAPTION, theme[TEXT]);
    if (r.hovered)
        state.hint =
            "Drag this into your DAW's playlist. Drop it at the very start of the song (bar 1) and it lines "
            "up "
            "exactly. 32-bit float WAV.";
    // The order of the tests matters: the drag is tried only in the frame it starts, and wav.last
    // is dereferenced only once it is known to hold a path. If the drag can't begin, the message
    // gives the path so the file can still be found.
    if (r.drag_started && wav.last && !platform::begin_drag_out(*wav.last))
        toast(state,
              fmt::format("Couldn't start the drag here. The file is saved at:\n{}", wav.last->string()));
}

void drag_midi(const Ui& ui, EditorState& state, const ControlRect& area, bool empty) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ControlResponse r = learnable_control(
        ui, control_response(combine_id(area_id(), "midi_drag"), area, Sense::ClickAndDrag), "DRAG MIDI");
    const bool active = r.hovered || r.dragged;
    if (empty) {
        dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[PANELS_RAISED]), 6.0f);
    } else {
        dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1),
                         im_color(theme[ACCENT_3], active ? 150 : 80), 6.0f);
    }
    dl.AddRect(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(empty ? theme[EDGES] : theme[ACCENT_3]),
               6.0f, 0, 1.0f);
    painter_fit_text(ui_painter(ui), area.cx(), area.cy(), {1, 1}, "DRAG MIDI", CAPTION,
                     empty ? theme[TEXT_DIM] : theme[TEXT]);
    if (r.hovered)
        state.hint =
            empty ? "Capture a take first: then you can drag its melody out as MIDI."
                  : "Drag the melody you sang into your DAW as MIDI (your moved notes, mutes and slices "
                    "included), for a synth, bass or piano line. Drop it at bar 1 and it lines up. Click = "
                    "save it and show the file.";
    // The melody is exported on a click or at the start of a drag, not on hover or in each frame
    // of the drag. The file has to be written first, since both paths below hand its location to
    // the platform.
    if (empty || !(r.clicked || r.drag_started)) return;
    const auto written = export_melody_midi(*state.shared->take, take_folder());
    if (!written) {
        // An error without text ends the gesture silently; only one with a message reaches the
        // user.
        if (!written.error().empty()) toast(state, written.error());
        return;
    }
    // A click reveals the saved file, while a drag start hands it to the platform's drag and falls
    // back to a message with its path.
    if (r.clicked) {
        platform::show_file_in_explorer(*written);
        toast(state, fmt::format("Melody saved as MIDI:\n{}", written->string()));
    } else if (!platform::begin_drag_out(*written)) {
        toast(state,
              fmt::format("Couldn't start the drag here. The MIDI file is saved at:\n{}", written->string()));
    }
}

void toggle_menu(PitchEditorState& pe, std::uint8_t kind) {
    // The menu closes only when the same button is clicked while its menu is open. With AT open, a
    // click on OUT gives a different kind, so the menu stays open and switches to OUT. The test
    // needs the old kind, so it must come before the assignment below.
    pe.take_menu_open = pe.take_menu_kind != kind || !pe.take_menu_open;
    pe.take_menu_kind = kind;
    pe.take_menu_just_opened = true;
}

void take_menu(const Ui& ui, EditorState& state, const ControlRect& at_button,
               const ControlRect& out_button) {
    PitchEditorState& pe = state.pitch_edit;
    // Reads the mark and clears it in one step, so it shields only the first frame of the menu
    // from the outside-click test below.
    const bool just_opened = std::exchange(pe.take_menu_just_opened, false);
    const bool at = pe.take_menu_kind == TAKE_MENU_AT;
    const float w = at ? AT_W : OUT_W;
    // The AT height follows the number of capture points plus the INPUT row. The OUT height is
    // fixed at 13 rows plus room for the heading, the two buttons and the note, so a longer
    // output_rows would run past the box.
    const float h =
        at ? static_cast<float>(capture_points(current_chain_order(state)).size() + 1) * TAKE_MENU_ROW_H +
                 30.0f + 12.0f
           : 13.0f * TAKE_MENU_ROW_H + 64.0f + 12.0f;
    const ControlRect& button = at ? at_button : out_button;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Shifts the menu left when it would come closer than 6 points to the right edge: on a screen
    // 1000 wide, a 250-wide menu under a button at 800 starts at 744.
    const float x = std::min(button.x0, screen.x - w - 6.0f);
    // The menu opens 4 points below its button, or above it when the bottom doesn't fit. With a
    // screen height of 600, a button ending at 500 and a menu 200 high, 704 is past 594, so it
    // goes above.
    const float y = screen.y - 6.0f < button.y1 + 4.0f + h ? button.y0 - 4.0f - h : button.y1 + 4.0f;
    const ControlRect box{x, y, x + w, y + h};
    bool close = false;
    floating_window("takemenu", box, [&] { take_sections_panel(ui, state, box, pe.take_menu_kind, close); });
    const ImVec2 m = ImGui::GetIO().MousePos;
    // Presses on either button are left to toggle_menu. Without that exception a press could close
    // the menu here and the button's own click could then open it again.
    if (!just_opened && ImGui::IsMouseClicked(0) && !box.contains(m) && !at_button.contains(m) &&
        !out_button.contains(m))
        close = true;
    if (close) pe.take_menu_open = false;
}

}  // namespace

// [SECTION] Take menu

void take_sections_panel(const Ui& ui, EditorState& state, const ControlRect& box, std::uint8_t kind,
                         bool& close) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[PANELS]), 10.0f);
    dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[EDGES]), 10.0f, 0, 1.5f);
    draw_fit_text(ui_painter(ui), box.x0 + 10.0f, box.y0 + 14.0f, {0, 1},
                  kind == TAKE_MENU_AT ? "CAPTURE THE VOCAL AT" : "OUTPUT: SECTIONS IN THE PREVIEW / WAV",
                  HEADING_FONT, theme[ACCENT_1], box.width() - 20.0f);
    // Only at_rows is given close, so choosing sections in the OUT menu leaves it as the caller
    // set it.
    if (kind == TAKE_MENU_AT) {
        at_rows(ui, state, box, close);
    } else {
        out_rows(ui, state, box);
    }
}

// [SECTION] Strip

void take_panel(const Ui& ui, EditorState& state, const ControlRect& strip) {
    SharedState& sh = *state.shared;
    PitchEditorState& pe = state.pitch_edit;
    const TakeStore& store = sh.take->store;
    take_frame_start(state);

    const TakeOutput out = take_output_mode(instance_params(state));
    // A take whose start isn't before its end holds nothing; this one flag blocks playing,
    // rendering and the MIDI export below.
    const bool empty =
        store.start.load(std::memory_order_relaxed) >= store.end.load(std::memory_order_relaxed);
    const WavStatus wav = take_wav_status(state, out);

    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Painter painter = ui_painter(ui);
    const float x0 = strip.x0;
    // The arguments are the left and right offsets in points from the strip's left edge, and the
    // height is inset by 3 points at top and bottom: rect(44, 122) is a button 78 points wide.
    const auto rect = [&](float a, float b) {
        return ControlRect{x0 + a, strip.y0 + 3.0f, x0 + b, strip.y1 - 3.0f};
    };
    dl.AddRectFilled(v2(strip.x0, strip.y0), v2(strip.x1, strip.y1), im_color(theme[PANELS_RAISED], 160),
                     6.0f);
    painter_fit_text(painter, x0 + 8.0f, strip.cy(), {0, 1}, "TAKE", TAKE_FONT, theme[ACCENT_1]);

    const bool playing = sh.take_listen.load(std::memory_order_relaxed) != 0;
    const bool busy = sh.render_busy.load(std::memory_order_acquire) != 0;
    // Playing is tested first, so a running playback can be stopped even during a render. WAIT...
    // appears only if the render is to be followed by playback; one started for the file alone
    // leaves PLAY in place.
    const char* play_caption = playing                     ? "\u25a0 STOP"
                               : busy && pe.play_when_done ? "WAIT..."
                                                           : "\u25b6 PLAY";
    const ControlResponse play = button_at(ui, rect(44, 122), play_caption, playing, STOP_GREEN);
    if (play.hovered)
        state.hint =
            "Play the edited take right here (from the left edge of the view), without the DAW. Click again "
            "to stop.";
    // Stopping comes before the test for an empty take, so it works whatever state the take is in.
    // After that, a current WAV is played straight away, and otherwise a render is started with
    // true, which asks for playback once it is done.
    if (play.clicked) {
        if (playing) {
            stop_take_playback(state);
        } else if (empty) {
            toast(state,
                  "Nothing to play yet: press CAPTURE and play the song in your DAW first. (The recorded "
                  "take isn't "
                  "stored in the project, so after reopening a project capture it again.)");
        } else if (wav.current) {
            play_preview_from_view(state);
        } else {
            start_take_render(state, true);
        }
    }

    const std::uint8_t point = effective_capture_point(state);
    const ControlRect at_rect = rect(127, 245);
    const ControlRect out_rect = rect(250, 382);
    const ControlResponse at = dropdown_button(ui, at_rect, fmt::format("AT: {}", capture_point_text(point)),
                                               pe.take_menu_open && pe.take_menu_kind == TAKE_MENU_AT);
    if (at.hovered)
        state.hint =
            "Where in the chain CAPTURE records your vocal. INPUT = the raw vocal. AFTER CLEANUP / EQ / ... "
            "= the "
            "vocal already cleaned up or shaped by those sections (only sections before TUNE: the pitch "
            "editor needs "
            "the untuned voice). Capture again after changing it.";
    if (at.clicked) toggle_menu(pe, TAKE_MENU_AT);
    const ControlResponse outb = dropdown_button(ui, out_rect, out_caption(out),
                                                 pe.take_menu_open && pe.take_menu_kind == TAKE_MENU_OUT);
    if (outb.hovered) state.hint = out_hover(out);
    if (outb.clicked) toggle_menu(pe, TAKE_MENU_OUT);
    // Drawn after both buttons have handled their clicks, so a menu opens, switches or closes in
    // the same frame as the click.
    if (pe.take_menu_open) take_menu(ui, state, at_rect, out_rect);

    render_area(ui, state, rect(387, 571), empty, wav);

    const ControlResponse show = button_at(ui, rect(576, 668), "", false, theme[ACCENT_1]);
    painter_fit_text(painter, rect(576, 668).cx(), strip.cy(), {1, 1}, "SHOW FILE",
                     {FontFamily::Proportional, 12.5f}, wav.current ? theme[ACCENT_1] : theme[TEXT_DIM]);
    if (show.hovered)
        state.hint = fmt::format("Open the folder with the exported WAV ({}).", take_folder().string());
    // The last WAV can be shown even when it no longer matches the current edits; the caption is
    // then dimmed, but the click still works as long as a path is known.
    if (show.clicked && wav.last) platform::show_file_in_explorer(*wav.last);

    drag_midi(ui, state, rect(673, 777), empty);

    // The status line isn't painted here but left in pe for whoever draws it. It uses the WAV
    // status read at the top, so a render started by a click in this frame shows up in a later
    // one.
    pe.take_status = take_status_text(store, point, wav);
}

}  // namespace keld
