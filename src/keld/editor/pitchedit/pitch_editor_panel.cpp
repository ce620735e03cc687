/*
 * Runs one frame of the pitch editor, from its rows of buttons to the note roll, scroll bars and
 * status line, and applies the user's edits to the captured take. Undo, redo, ALL TO KEY and CLEAR
 * are collected in Requests and carried out only after the roll's input. A ToolFrame takes the
 * frame's notes and dirty flags through the roll tools, the WORD FX menu and the commands, and the
 * flagged lists are stored once at the end. View, tool, selection and undo stacks live in
 * state.pitch_edit between frames.
 */
#include "keld/editor/pitchedit/pitch_editor_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_note_map.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/pitchedit/pitch_edit_keys.h"
#include "keld/editor/pitchedit/pitch_edit_menus.h"
#include "keld/editor/pitchedit/pitch_roll.h"
#include "keld/editor/pitchedit/pitch_roll_tools.h"
#include "keld/editor/pitchedit/take_panel.h"
#include "keld/editor/pitchedit/take_playback.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/plugin/synced_times.h"
#include "keld/plugin/vocal_bus_words.h"

namespace keld {

namespace {

constexpr float ROW_H = 26.0f;
constexpr float NAMES_W = 34.0f;
// The roll stops 12 points short of the right edge, which leaves a gap of 2 beside this bar.
constexpr float BAR_W = 10.0f;
constexpr Rgba CAPTURING_RED{230, 60, 70, 255};
constexpr FitFont STATUS_FONT{FontFamily::Proportional, 10.0f};
// Seconds after which a lead puts its word starts on the bus again even when nothing seems to have
// changed.
constexpr double LEAD_REPUBLISH_S = 3.0;
constexpr float UNSELECTED_ICON = 0.8f;  // of Text's brightness

struct ToolInfo {
    std::string_view caption;
    std::string_view help;
};

// Indexed by the tool's number, which is also what pe.tool stores and tool_icon switches on, so
// the order here must match the TOOL_ constants.
constexpr std::array<ToolInfo, PITCH_TOOL_COUNT> TOOLS{{
    {"Select / move",
     "SELECT: click a note to select it (shift-click adds), drag notes up/down to retune, drag on empty "
     "space to "
     "box-select, Delete resets the selected notes"},
    {"Draw", "DRAW: paint the pitch you want over the sung line"},
    {"Erase", "ERASE: drag over notes to remove your pitch and volume changes there"},
    {"Mute", "MUTE: click a note to silence it (click again to bring it back); drag across to mute several"},
    {"Slice",
     "SLICE: click inside a note to cut it in two, so each part can be tuned on its own; click a cut line to "
     "remove "
     "it"},
    {"Volume",
     "VOLUME: drag a note up/down to make it louder or quieter (shift = fine); double-click resets to 0 dB"},
    {"Hand",
     "HAND: drag to move around the editor (time and pitch). Middle mouse button does this with any tool"},
    {"Zoom", "ZOOM: click to zoom in where you click, right-click to zoom out"},
    {"Listen", "LISTEN: click a note to hear just that note with your edits"},
}};

// The frame's commands that run after the roll's input.
struct Requests {
    bool undo = false;
    bool redo = false;
    bool all_to_key = false;
    bool clear = false;
};

// The instance's own parameters win when present; otherwise state.params is dereferenced and must
// not be null.
KeldParams& own_params(const EditorState& state) {
    return state.instance_params ? *state.instance_params : *state.params;
}

// Kept at 1 or more, so a tempo still at 0 doesn't collapse every take position to beat 0.
float take_tempo(const TakeRecorder& take) {
    return std::max(take.store.tempo.load(std::memory_order_relaxed), 1.0f);
}

// Kept at 1 or more because callers divide by it.
float take_rate(const TakeRecorder& take) {
    return std::max(take.store.sample_rate.load(std::memory_order_relaxed), 1.0f);
}

// The tempo a capture pass records with: the tempo the chain runs at, 120 when none is known.
double capture_tempo(const SharedState& sh) {
    // The displayed tempo comes first, then the host's, then 120. Zero, negative, infinite and NaN
    // values are passed over.
    const float t = sh.tempo_sync.display_tempo.load(std::memory_order_relaxed);
    if (t > 0.0f && std::isfinite(t)) return t;
    const float host = sh.host_tempo.load(std::memory_order_relaxed);
    return host > 0.0f && std::isfinite(host) ? host : 120.0;
}

std::uint8_t capture_point(const EditorState& state) {
    // Stays at the raw input when the field can't be read. The result also depends on the current
    // chain order, so it is worked out afresh at the start of each pass.
    std::uint8_t stored = CAPTURE_AT_RAW_INPUT;
    if (const auto r = own_params(state).fields.pe_capture_at.read()) stored = *r;
    return capture_at(current_chain_order(state), stored);
}

// Scales the colour and keeps the alpha. `f` must lie in 0..1, or a channel could leave the 8-bit
// range; 200 at 0.8 gives 160.
Rgba dimmed(Rgba c, float f) {
    const auto scale = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * f)); };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

void tooltip(const ControlResponse& r, std::string_view text) {
    // The length is passed along because a string_view need not end in a null, and the fixed
    // format keeps a % in the text from being read as a conversion.
    if (r.hovered) ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

// Switching on begins a pass with the capture point, sample rate and tempo of this moment.
// Switching off lowers the flag first and then copies the captured cells into the pitch_capture
// field, which is what keeps the take's pitch line in the parameters.
void toggle_capture(EditorState& state) {
    SharedState& sh = *state.shared;
    TakeRecorder& take = *sh.take;
    if (sh.capture_on.load(std::memory_order_relaxed) == 0) {
        capture_pass_begin(take.store, capture_point(state), take.sample_rate.load(std::memory_order_relaxed),
                           capture_tempo(sh));
        sh.capture_on.store(1, std::memory_order_relaxed);
        return;
    }
    sh.capture_on.store(0, std::memory_order_relaxed);
    if (auto w = own_params(state).fields.pitch_capture.write()) *w = captured_pitch_list(take.cells);
}

// The tools' icons, drawn about the button's centre in `c`.
void tool_icon(ImDrawList& dl, std::size_t tool, ImVec2 m, ImU32 c) {
    // Offsets from the button's centre in points, with positive dy pointing down.
    const auto p = [&](float dx, float dy) { return v2(m.x + dx, m.y + dy); };
    switch (tool) {
        case TOOL_SELECT:
            dl.AddTriangleFilled(p(-5, -7), p(-5, 5), p(4, 1), c);
            dl.AddLine(p(-1, 2), p(3, 8), c, 2.0f);
            break;
        case TOOL_DRAW:
            dl.AddLine(p(-6, 6), p(5, -5), c, 3.0f);
            dl.AddTriangleFilled(p(-8, 8), p(-7, 4), p(-4, 7), c);
            break;
        case TOOL_ERASE:
            dl.AddQuadFilled(p(-7, 3), p(0, -5), p(6, 1), p(-1, 8), c);
            dl.AddLine(p(-8, 8), p(8, 8), c, 1.0f);
            break;
        case TOOL_MUTE:
            dl.AddRectFilled(p(-7, -3), p(-3, 3), c);
            dl.AddTriangleFilled(p(-3, -3), p(2, -7), p(2, 7), c);
            dl.AddLine(p(4, -4), p(8, 4), c, 1.5f);
            dl.AddLine(p(4, 4), p(8, -4), c, 1.5f);
            break;
        case TOOL_SLICE:
            dl.AddCircle(p(-4, 5), 2.5f, c, 0, 1.5f);
            dl.AddCircle(p(4, 5), 2.5f, c, 0, 1.5f);
            dl.AddLine(p(-3, 3), p(4, -7), c, 1.5f);
            dl.AddLine(p(3, 3), p(-4, -7), c, 1.5f);
            break;
        case TOOL_VOLUME:
            dl.AddRectFilled(p(-6, 2), p(-3, 7), c);
            dl.AddRectFilled(p(-1, -2), p(2, 7), c);
            dl.AddRectFilled(p(4, -7), p(7, 7), c);
            break;
        case TOOL_HAND:
            dl.AddRectFilled(p(-5, -1), p(5, 7), c, 2.0f);
            // Four fingers, each 1.6 wide and 2.6 apart: the first covers -5 to -3.4, the last 2.8
            // to 4.4, so they stay within the palm's width.
            for (int f = 0; f < 4; ++f)
                dl.AddRectFilled(p(-5 + 2.6f * f, -7), p(-3.4f + 2.6f * f, 0), c, 0.8f);
            break;
        case TOOL_ZOOM:
            dl.AddCircle(p(-2, -2), 5.0f, c, 0, 1.5f);
            dl.AddLine(p(2, 2), p(7, 7), c, 2.5f);
            break;
        // The Listen tool, and also the fallback for a number without a case: a speaker with two
        // arcs opening to the right.
        default:
            dl.AddRectFilled(p(-8, -3), p(-4, 3), c);
            dl.AddTriangleFilled(p(-4, -3), p(1, -7), p(1, 7), c);
            dl.PathArcTo(p(2, 0), 4.0f, -0.9f, 0.9f);
            dl.PathStroke(c, 0, 1.2f);
            dl.PathArcTo(p(2, 0), 7.0f, -0.9f, 0.9f);
            dl.PathStroke(c, 0, 1.2f);
            break;
    }
}

void tool_buttons(EditorState& state, const Painter& painter, const Theme& theme, float x0, float y0) {
    PitchEditorState& pe = state.pitch_edit;
    ImDrawList& dl = *painter.draw_list;
    for (std::size_t i = 0; i < PITCH_TOOL_COUNT; ++i) {
        // Buttons are 28 wide and 32 apart: tool 0 covers 172 to 200 and tool 8 428 to 456, which
        // ends just before SNAP at 460. A tenth tool would run into it.
        const ControlRect rect{x0 + 172.0f + 32.0f * static_cast<float>(i), y0,
                               x0 + 200.0f + 32.0f * static_cast<float>(i), y0 + ROW_H};
        // The index in the id keeps the buttons' hover and click states apart.
        const ControlResponse r =
            control_response(combine_id(area_id(), fmt::format("petool{}", i)), rect, Sense::Click);
        const bool selected = pe.tool == i;
        const Rgba fill = selected    ? with_alpha(theme[ACCENT_2], 90)
                          : r.hovered ? theme[HOVER]
                                      : theme[PANELS_RAISED];
        dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(fill), 5.0f);
        dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1),
                   im_color(selected ? theme[ACCENT_2] : theme[EDGES]), 5.0f, 0, selected ? 1.5f : 1.0f);
        tool_icon(dl, i, v2(rect.cx(), rect.cy()),
                  im_color(selected ? theme[TEXT] : dimmed(theme[TEXT], UNSELECTED_ICON)));
        if (r.hovered) {
            state.hint = TOOLS[i].help;
            ImGui::SetTooltip("Tool %.*s", static_cast<int>(TOOLS[i].caption.size()),
                              TOOLS[i].caption.data());
        }
        // Takes effect in this same frame, because the roll's input is handled after this row; the
        // highlight follows in the next frame.
        if (r.clicked) pe.tool = static_cast<std::uint8_t>(i);
    }
}

// A button with a curved arrow, dim while its stack is empty; true on a click that counts.
bool history_button(const Ui& ui, EditorState& state, const Painter& painter, const Theme& theme,
                    const ControlRect& rect, bool redo, bool has_steps) {
    // Drawn without a caption; the arrow is painted over it below.
    const ControlResponse r = button_at(ui, rect, "", false, theme[ACCENT_1]);
    ImDrawList& dl = *painter.draw_list;
    const ImU32 c = im_color(has_steps ? theme[TEXT] : theme[TEXT_DIM]);
    // Over the top, the head at the left end for undo and at the right end for redo.
    const float cx = rect.cx(), cy = rect.cy() + 3.0f;
    // Screen y points down, so the angles from pi to 2 pi run from the left end over the top to
    // the right end.
    dl.PathArcTo(v2(cx, cy), 6.0f, IM_PI, 2.0f * IM_PI);
    dl.PathStroke(c, 0, 1.5f);
    const float tip_x = cx + (redo ? 6.0f : -6.0f), tip_y = cy;
    dl.AddTriangleFilled(v2(tip_x - 3.5f, tip_y - 1.0f), v2(tip_x + 3.5f, tip_y - 1.0f),
                         v2(tip_x, tip_y + 4.0f), c);
    tooltip(r, redo ? "Pitch edit REDO" : "Pitch edit UNDO");
    if (r.hovered) state.hint = redo ? "Redo (ctrl+Y)" : "Undo the last change in the pitch editor (ctrl+Z)";
    // A click on an empty stack is swallowed here, so the caller never sees a request it can't
    // fulfil.
    return r.clicked && has_steps;
}

// Lays the first row out at fixed offsets from the left edge. Capture, edits, snap, follow and the
// WORD FX toggle act at once; undo, redo, ALL TO KEY and CLEAR only set flags in `req`, because
// they need the roll's notes and the ToolFrame, which are built later in the frame.
void row_one(const Ui& ui, HostSetter& setter, EditorState& state, const Painter& painter, const Theme& theme,
             const ControlRect& area, Requests& req) {
    PitchEditorState& pe = state.pitch_edit;
    const float x0 = area.x0, y0 = area.y0, R = area.x1;
    const auto rect = [&](float x, float w) { return ControlRect{x0 + x, y0, x0 + x + w, y0 + ROW_H}; };

    // Read before the click is handled, so the caption and colour change one frame after the
    // toggle.
    const bool capturing = state.shared->capture_on.load(std::memory_order_relaxed) != 0;
    const ControlResponse cap =
        button_at(ui, rect(0, 86), capturing ? "\u25cf CAPTURING" : "CAPTURE", capturing, CAPTURING_RED);
    if (cap.hovered)
        state.hint =
            "Capture: press play in your DAW with this on; ZT KELD records the sung pitch (and the vocal "
            "itself) at "
            "each song position";
    if (cap.clicked) toggle_capture(state);

    // Without this parameter the button is left out, and the others keep their places.
    if (const auto pe_on = find_param(state, "pe_on")) {
        const bool on = pe_on->param->unmodulated_plain() > 0.5f;
        const ControlRect r = rect(90, 78);
        const ControlResponse edits = button_at(ui, r, on ? "EDITS ON" : "EDITS OFF", on, theme[ACCENT_1]);
        midi_learn_button(ui, state, *pe_on, edits, r);
        if (edits.hovered)
            state.hint = "Edits on/off: compare your pitch and volume edits with the untouched take";
        if (edits.clicked) {
            // This goes to the editor's general undo history. The pitch edits have a separate one
            // in pe.undo, which the arrows in this row use.
            push_undo_step(state);
            set_param_normalized(setter, *pe_on, on ? 0.0f : 1.0f);
        }
    }

    tool_buttons(state, painter, theme, x0, y0);

    const ControlResponse snap = button_at(ui, rect(460, 48), "SNAP", pe.snap, theme[ACCENT_3]);
    if (snap.hovered)
        state.hint =
            fmt::format("Snap {}: moved and drawn notes land exactly on semitones", pe.snap ? "ON" : "OFF");
    if (snap.clicked) pe.snap = !pe.snap;
    const ControlResponse follow = button_at(ui, rect(512, 58), "FOLLOW", pe.follow, theme[ACCENT_3]);
    if (follow.hovered)
        state.hint = fmt::format("Follow {}: the view scrolls along with the song while it plays",
                                 pe.follow ? "ON" : "OFF");
    if (follow.clicked) pe.follow = !pe.follow;

    const ControlResponse key = button_at(ui, rect(574, 74), "ALL TO KEY", false, theme[ACCENT_1]);
    if (key.hovered)
        state.hint =
            "Moves every captured note (or only the selected ones) to the nearest note of your key (keeps "
            "vibrato)";
    // Assigned rather than or-ed, since this button is the only source of the flag.
    req.all_to_key = key.clicked;

    req.undo = history_button(ui, state, painter, theme, rect(652, 28), false, !pe.undo.undo.empty());
    req.redo = history_button(ui, state, painter, theme, rect(684, 28), true, !pe.undo.redo.empty());

    // pitch_editor_panel passes the same rectangle, 716 to 796, to word_fx_section, which hangs
    // the menu below it and exempts it from the outside-press test. Move one and the other must
    // follow.
    const ControlRect fx_rect = rect(716, 80);
    const ControlResponse fx = button_at(ui, fx_rect, "WORD FX", pe.word_fx_open, theme[HIGHLIGHT]);
    if (fx.hovered)
        state.hint =
            "Word FX: select one or more words (SELECT tool), then pick an effect that plays only on them: "
            "echo "
            "throw, reverb wash, monster, chipmunk, robot, phone, stutter, tape stop or filter";
    if (fx.clicked) pe.word_fx_open = !pe.word_fx_open;

    // Fills what is left of the row from 800 on; the std::max keeps it 1 point wide when the area
    // is too narrow, instead of turning it inside out.
    const ControlResponse clear = button_at(ui, {x0 + 800.0f, y0, std::max(R, x0 + 801.0f), y0 + ROW_H},
                                            "CLEAR", false, theme[ACCENT_1]);
    if (clear.hovered)
        state.hint =
            "Clear: remove all pitch edits, volumes, mutes, slices, timing moves and Word FX (the captured "
            "notes "
            "stay)";
    req.clear = clear.clicked;
}

std::optional<double> host_position(const SharedState& sh) {
    // A stopped transport gives no position, so FOLLOW leaves the view alone and the roll gets no
    // host playhead.
    if (sh.transport_playing.load(std::memory_order_relaxed) == 0) return std::nullopt;
    const float beats = sh.song_beats.load(std::memory_order_relaxed);
    return std::isfinite(beats) ? std::optional<double>(beats) : std::nullopt;
}

std::optional<double> preview_position(const SharedState& sh) {
    if (sh.take_listen.load(std::memory_order_relaxed) == 0) return std::nullopt;
    const TakeRecorder& take = *sh.take;
    // Samples to seconds to beats: 96000 samples at 48000 Hz are 2 seconds, which at a tempo of
    // 120 make 4 beats.
    return static_cast<double>(sh.take_pos.load(std::memory_order_relaxed)) / take_rate(take) *
           take_tempo(take) / 60.0;
}

// Beats where the captured take ends: the later of the take's end and the last sung step.
double content_end(const TakeRecorder& take) {
    const TakeStore& st = take.store;
    // An empty take, whose start is not before its end, counts as 0, so the sung steps alone
    // decide the length.
    const double take_end = st.start.load(std::memory_order_relaxed) < st.end.load(std::memory_order_relaxed)
                                ? static_cast<double>(st.end.load(std::memory_order_relaxed)) /
                                      take_rate(take) * take_tempo(take) / 60.0
                                : 0.0;
    return std::max(take_end, last_voiced_beat(take.cells.captured));
}

void draw_bar_track(ImDrawList& dl, const Theme& theme, const ControlRect& track, const ControlRect& thumb,
                    bool lit) {
    dl.AddRectFilled(v2(track.x0, track.y0), v2(track.x1, track.y1), im_color(theme[METER_TRACK]), 4.0f);
    dl.AddRectFilled(v2(thumb.x0, thumb.y0), v2(thumb.x1, thumb.y1),
                     im_color(lit ? theme[ACCENT_1] : with_alpha(theme[ACCENT_1], 140)), 4.0f);
}

void scrollbars(EditorState& state, const Painter& painter, const Theme& theme, const ControlRect& roll,
                const ControlRect& hbar, const ControlRect& vbar) {
    PitchEditorState& pe = state.pitch_edit;
    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList& dl = *painter.draw_list;
    // On a very narrow roll the bar is neither drawn nor given input.
    if (roll.width() >= 24.0f) {
        const float content = content_beats(pe.view, content_end(*state.shared->take));
        const float track = hbar.width();
        const ControlResponse r =
            control_response(combine_id(area_id(), "pe_hbar"), hbar, Sense::ClickAndDrag);
        Thumb t = hbar_thumb(pe.view, content, track);
        if (r.hovered && ImGui::IsMouseClicked(0)) {
            const float at = io.MousePos.x - hbar.x0;
            // A press beside the thumb moves the view there first, and the anchor is taken
            // afterwards, so a drag that goes on from that press starts at the new place. A press
            // on the thumb leaves the view as it is.
            if (at < t.offset || at > t.offset + t.size) hbar_jump(pe.view, content, track, at);
            pe.hbar_anchor = pe.view.start;
        }
        if (r.dragged && pe.hbar_anchor) {
            // Worked out from the view at the press and the whole distance since then, not frame
            // by frame, so small errors don't add up.
            hbar_drag(pe.view, content, track, *pe.hbar_anchor, io.MousePos.x - io.MouseClickedPos[0].x);
            // With FOLLOW still on, the playing position would pull the view back in the next
            // frame.
            pe.follow = false;
        }
        if (r.hovered) state.hint = "Drag to move through the song (or shift + mouse wheel over the notes)";
        // Computed again because a jump or drag above may have moved the view, so the thumb keeps
        // up with the pointer.
        t = hbar_thumb(pe.view, content, track);
        draw_bar_track(dl, theme, hbar, {hbar.x0 + t.offset, hbar.y0, hbar.x0 + t.offset + t.size, hbar.y1},
                       r.hovered || r.dragged);
    }
    if (roll.height() >= 24.0f) {
        const float track = vbar.height();
        const ControlResponse r =
            control_response(combine_id(area_id(), "pe_vbar"), vbar, Sense::ClickAndDrag);
        // Unlike the horizontal bar, a press beside the thumb doesn't jump; it only records the
        // centre from which a drag starts.
        if (r.hovered && ImGui::IsMouseClicked(0)) pe.vbar_anchor = pe.view.centre;
        if (r.dragged && pe.vbar_anchor)
            vbar_drag(pe.view, track, *pe.vbar_anchor, io.MousePos.y - io.MouseClickedPos[0].y);
        if (r.hovered)
            state.hint = "Drag to move up and down through the notes (or the mouse wheel over the notes)";
        const Thumb t = vbar_thumb(pe.view, track);
        draw_bar_track(dl, theme, vbar, {vbar.x0, vbar.y0 + t.offset, vbar.x1, vbar.y0 + t.offset + t.size},
                       r.hovered || r.dragged);
    }
}

// The roll's wheel, middle-button and Hand panning, and the selected tool.
void roll_input(EditorState& state, ToolFrame& f, const Painter& painter, const Theme& theme) {
    PitchEditorState& pe = state.pitch_edit;
    const ImGuiIO& io = ImGui::GetIO();
    const ControlRect& roll = f.roll.rect;
    const ControlResponse r = control_response(combine_id(area_id(), "peroll"), roll, Sense::ClickAndDrag);
    const RollPointer p{io.MousePos.x, io.MousePos.y, io.MouseClickedPos[0].x, io.MouseClickedPos[0].y,
                        io.KeyShift};

    if (r.hovered) {
        // The last value is the beat under the pointer; when the pointer is outside the roll's
        // rectangle, the middle of the view stands in. A view starting at beat 8 and 16 wide gives
        // 16.
        const WheelInput wheel{io.MouseWheelH * 40.0f,
                               wheel_points(),
                               io.KeyCtrl,
                               io.KeyAlt,
                               io.KeyShift,
                               roll.contains(io.MousePos) ? x_beat(pe.view, roll, io.MousePos.x)
                                                          : pe.view.start + pe.view.width / 2.0};
        if (wheel_view(pe.view, wheel)) pe.follow = false;
        if (!pe.volume)
            state.hint = fmt::format(
                "{} \u00b7 wheel = up/down \u00b7 shift+wheel = left/right \u00b7 ctrl+wheel = zoom \u00b7 "
                "middle-drag = move",
                TOOLS[std::min<std::size_t>(pe.tool, PITCH_TOOL_COUNT - 1)].help);
        // The middle button pans with whichever tool is selected. The anchor keeps both the
        // pointer and the view as they were at the press.
        if (ImGui::IsMouseClicked(2))
            pe.pan = PanAnchor{io.MousePos.x, io.MousePos.y, pe.view.start, pe.view.centre};
    }
    // Anchored at the press rather than at the present pointer, so movement made before the drag
    // was recognised is not lost.
    if (pe.tool == TOOL_HAND && r.drag_started)
        pe.pan = PanAnchor{p.press_x, p.press_y, pe.view.start, pe.view.centre};
    // An anchor alone is not enough: the button that pans must still be held.
    const bool panning = pe.pan && (ImGui::IsMouseDown(2) || (pe.tool == TOOL_HAND && r.dragged));
    if (panning) {
        pan_view(pe.view, *pe.pan, io.MousePos.x, io.MousePos.y, roll);
        // FOLLOW would otherwise scroll the view away from where the user is dragging it.
        pe.follow = false;
    } else if (pe.tool != TOOL_HAND) {
        // Reached only when no pan is under way, so dragging with the middle button can't edit
        // notes by accident.
        roll_tool_input(f, r, p);
    }
    box_select(f, p, painter, theme);
    // Checked without asking for hover, so a drag that is released outside the roll ends too.
    // Clearing the anchors keeps a later drag from starting at an old position.
    if (!ImGui::IsAnyMouseDown()) {
        end_roll_drags(f);
        pe.pan.reset();
        pe.hbar_anchor.reset();
        pe.vbar_anchor.reset();
    }
}

void note_names_column(EditorState& state, const ControlRect& names) {
    const ControlResponse r = control_response(combine_id(area_id(), "pe_keys"), names, Sense::Click);
    tooltip(r, "Fit view");
    if (r.hovered) state.hint = "Double-click the note names to fit the view to the sung notes again";
    // Only gives up the manual view; the fit itself happens in the next frame, when
    // pitch_editor_panel calls fit_vertical.
    if (r.double_clicked) state.pitch_edit.view.manual = false;
}

// The notes the commands work on: those in view, only the selected ones when there is a selection.
std::vector<NoteSegment> chosen_notes(const RollFrame& roll, std::span<const std::uint64_t> selection) {
    // roll.notes holds only the notes in view, so selected notes that are scrolled out of sight
    // are not touched.
    std::vector<NoteSegment> out;
    for (const NoteSegment& n : roll.notes)
        if (selection.empty() || is_selected(selection, n.first)) out.push_back(n);
    return out;
}

// Differs from chosen_notes when nothing is selected: that one gives all notes in view, this one
// gives none, so resetting or applying an effect can't reach unselected notes.
std::vector<NoteSegment> selected_notes(const RollFrame& roll, std::span<const std::uint64_t> selection) {
    std::vector<NoteSegment> out;
    for (const NoteSegment& n : roll.notes)
        if (is_selected(selection, n.first)) out.push_back(n);
    return out;
}

// Carries out the frame's commands. Each edit pushes its undo step before it touches the cells, so
// the step holds the state to go back to, and then marks the lists that store_dirty has to write.
void run_commands(EditorState& state, ToolFrame& f, const Requests& req, bool over_roll) {
    PitchEditorState& pe = state.pitch_edit;
    // The keys count only with the pointer over the roll, so that pressing Delete or Backspace
    // elsewhere leaves the notes alone.
    if (delete_key_pressed() && !pe.selection.empty() && over_roll) {
        pitch_undo_push(pe.undo, f.params, f.cells);
        reset_notes(f.cells, selected_notes(f.roll, pe.selection));
        // The effects are stored right here, because store_dirty covers only edits, gains and
        // cuts.
        store_pitch_fx(f.params, f.cells);
        f.dirty.edits = f.dirty.gains = true;
    }
    // The shortcuts need the pointer over the roll as well, while the arrow buttons work from the
    // first row.
    const UndoKeys keys = over_roll ? pitch_undo_keys() : UndoKeys{};
    if (req.undo || keys.undo) pitch_undo_redo(pe.undo, f.params, f.cells, false);
    if (req.redo || keys.redo) pitch_undo_redo(pe.undo, f.params, f.cells, true);
    if (req.all_to_key) {
        pitch_undo_push(pe.undo, f.params, f.cells);
        // Acts on the selected notes, or on all notes in view without a selection. Only pitches
        // change, so only the edits list is marked.
        notes_to_key(f.cells, chosen_notes(f.roll, pe.selection), editor_note_map(state));
        f.dirty.edits = true;
    }
    if (req.clear) {
        pitch_undo_push(pe.undo, f.params, f.cells);
        clear_edit_cells(f.cells);
        store_pitch_fx(f.params, f.cells);
        // The timing shifts are kept in their own field and not in the cells, so clear_edit_cells
        // doesn't reach them.
        if (auto w = f.params.fields.pitch_shifts.write()) w->clear();
        pe.selection.clear();
        // Marks edits, gains and cuts, so the emptied lists are written at the end of the frame.
        f.dirty = {true, true, true};
    }
}

// A press outside the open menu and its button closes the menu.
void close_on_outside_press(bool& open, const ControlRect& menu, const ControlRect& button) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    // The button is exempt because its own click already flips `open`; closing here as well would
    // work against that toggle.
    if (open && ImGui::IsMouseClicked(0) && !menu.contains(m) && !button.contains(m)) open = false;
}

// Runs before the roll reads the shifts, so a change made in this menu shows in the same frame.
void timing_section(const Ui& ui, EditorState& state, KeldParams& params, const ControlRect& button) {
    PitchEditorState& pe = state.pitch_edit;
    const ControlResponse b = button_at(ui, button, "TIMING", pe.timing_open, current_palette()[ACCENT_3]);
    if (b.hovered)
        state.hint =
            "Timing: nudge the selected words, tighten them (or all) to the grid, or line a double up with "
            "the lead. "
            "Heard in PREVIEW and the WAV; live playback stays at 0 ms.";
    if (b.clicked) pe.timing_open = !pe.timing_open;
    const ControlRect box{button.x0 - 150.0f, button.y1 + 4.0f, button.x0 - 150.0f + TIMING_BOX_W,
                          button.y1 + 4.0f + TIMING_BOX_H};
    close_on_outside_press(pe.timing_open, box, button);
    if (!pe.timing_open) return;
    const std::uint32_t link = state.shared->link_number.load(std::memory_order_relaxed);
    // Link numbers count from 1 with 0 for none, while the bus counts from 0: link 3 is passed as
    // 2, and link 0 as no index.
    const auto lead = vocal_bus_lead_words(link > 0 ? std::optional<std::size_t>(link - 1) : std::nullopt);
    std::optional<int> request;
    // The request is only noted inside the window and acted on after it has closed.
    floating_window("##pe_timing", box, [&] {
        request = timing_panel(ui, box, pe.selection.size(), state.hint, pe.timing, lead.has_value());
    });
    if (!request) return;
    std::string toast =
        apply_timing(pe.undo, params, *state.shared->take, pe.selection, *request, pe.timing, lead);
    // An empty text means there is nothing to report, so no line is added to the assistant's log.
    if (!toast.empty()) state.assist_log.push_back({false, std::move(toast)});
}

// Called after the roll's input, so an effect goes to the selection as this frame's clicks left
// it, limited to the notes in view. The button itself is drawn by row_one; `button` is only its
// rectangle.
void word_fx_section(const Ui& ui, EditorState& state, ToolFrame& f, const ControlRect& button) {
    PitchEditorState& pe = state.pitch_edit;
    const ControlRect box{button.x0 - 120.0f, button.y1 + 4.0f, button.x0 - 120.0f + WORD_FX_BOX_W,
                          button.y1 + 4.0f + WORD_FX_BOX_H};
    close_on_outside_press(pe.word_fx_open, box, button);
    if (!pe.word_fx_open) return;
    std::optional<int> request;
    floating_window("##pe_wordfx", box,
                    [&] { request = word_fx_menu(ui, box, state.hint, pe.selection.size()); });
    if (request) apply_word_fx(pe.undo, f.params, f.cells, selected_notes(f.roll, pe.selection), *request);
}

// However many tools and commands marked a list during the frame, it is written once.
void store_dirty(KeldParams& params, const PitchEditBuffers& cells, const DirtyLists& dirty) {
    if (dirty.edits) store_pitch_edits(params, cells);
    if (dirty.gains) store_pitch_gains(params, cells);
    if (dirty.cuts) store_pitch_cuts(params, cells);
}

}  // namespace

std::string pitch_status_line(const PitchEditorState& pe, std::size_t notes, bool edits_on) {
    // Beats become bar numbers at 4 beats to the bar, counted from 1: a view that starts at beat 8
    // and is 16 wide reads "bar 3 to 7".
    std::string line = fmt::format(
        "view: bar {:.0f} to {:.0f} \u00b7 {} notes{} \u00b7 edits {}", pe.view.start / 4 + 1,
        (pe.view.start + pe.view.width) / 4 + 1, notes,
        pe.selection.empty() ? std::string{} : fmt::format(" \u00b7 {} selected", pe.selection.size()),
        edits_on ? "playing back" : "bypassed");
    if (!pe.take_status.empty()) line += fmt::format(" \u00b7 {}", pe.take_status);
    return line;
}

void publish_lead_words(EditorState& state, double now) {
    SharedState& sh = *state.shared;
    const std::uint32_t link = sh.link_number.load(std::memory_order_relaxed);
    // Without a link number there is no slot to write to, and only an instance whose "busrole"
    // rounds to 1 publishes.
    if (link == 0 || std::lround(param_plain(state, "busrole", 0.0f)) != 1) return;
    KeldParams& params = own_params(state);
    const TakeStore& st = sh.take->store;
    // Gathers what the word starts depend on, so that finding the words again can be skipped while
    // none of it has changed.
    LeadWordsCache seen{st.start.load(std::memory_order_relaxed), st.end.load(std::memory_order_relaxed), 0,
                        sh.capture_on.load(std::memory_order_relaxed) != 0, now};
    if (const auto r = params.fields.pitch_shifts.read()) seen.shift_count = r->size();
    auto& cache = state.pitch_edit.lead_cache;
    // A shift that gets a new value while the number of shifts stays the same isn't noticed by
    // this comparison; it goes out with the timed refresh, 3 seconds after the last one.
    if (cache && cache->take_start == seen.take_start && cache->take_end == seen.take_end &&
        cache->shift_count == seen.shift_count && cache->capture == seen.capture &&
        now - cache->time < LEAD_REPUBLISH_S)
        return;
    cache = seen;
    const std::vector<StepValue> shifts = read_pitch_shifts(params);
    std::vector<double> seconds;
    // Each word is published where it is heard after timing edits: its onset plus its own shift,
    // in seconds.
    for (const TakeWord& w : take_words(*sh.take, {}))
        seconds.push_back(w.onset + word_shift(shifts, w.first));
    // The slot counts from 0, so link 1 writes slot 0; link 0 has already returned above.
    vocal_bus_put_words(link - 1, seconds);
}

// Draws and runs the whole tab for one frame. The order carries meaning: the view is settled
// first, then the notes are taken from it and drawn, then input changes the view and cells, and
// storing comes last.
void pitch_editor_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area) {
    PitchEditorState& pe = state.pitch_edit;
    SharedState& sh = *state.shared;
    TakeRecorder& take = *sh.take;
    KeldParams& params = own_params(state);
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float x0 = area.x0, y0 = area.y0, R = area.x1, B = area.y1;

    publish_lead_words(state, ImGui::GetTime());
    Requests req;
    row_one(ui, setter, state, painter, theme, area, req);
    const std::optional<double> host = host_position(sh);
    // The preview's position is followed further down, so when both are running the preview has
    // the last word.
    if (pe.follow && host) follow_position(pe.view, *host);

    take_panel(ui, state, {x0, y0 + 33.0f, R - 74.0f, y0 + 33.0f + ROW_H});
    const ControlRect timing_rect{R - 70.0f, y0 + 33.0f, R, y0 + 33.0f + ROW_H};
    timing_section(ui, state, params, timing_rect);

    const ControlRect panel{x0, y0 + 66.0f, R, B - 18.0f};
    const ControlRect names{x0, y0 + 66.0f, x0 + NAMES_W, B - 30.0f};
    RollFrame roll;
    roll.rect = {x0 + NAMES_W, y0 + 66.0f, R - 12.0f, B - 30.0f};
    const std::optional<double> preview = preview_position(sh);
    if (pe.follow && preview) follow_position(pe.view, *preview);
    // Until the user takes over the view it is fitted again in each frame, before the roll copies
    // it, so newly captured notes come into sight.
    if (!pe.view.manual) fit_vertical(pe.view, take.cells.captured, view_steps(pe.view));
    // A copy of the settled view. The scroll bars and the roll's input below change pe.view
    // itself, and the notes follow in the next frame.
    roll.view = pe.view;
    roll.notes = notes_in_view(take.cells, pe.view);
    roll.shifts = read_pitch_shifts(params);
    roll.tempo = take_tempo(take);

    painter.draw_list->AddRectFilled(v2(panel.x0, panel.y0), v2(panel.x1, panel.y1), im_color(theme[SCREENS]),
                                     8.0f);
    draw_roll(painter, theme, roll, take.cells, editor_note_map(state), pe.selection, {host, preview}, names);
    scrollbars(state, painter, theme, roll.rect, {roll.rect.x0, B - 28.0f, roll.rect.x1, B - 18.0f},
               {R - BAR_W, roll.rect.y0, R, roll.rect.y1});
    note_names_column(state, names);

    DirtyLists dirty;
    ToolFrame f{pe, params, take.cells, roll, state.hint, dirty};
    // A plain test of the rectangle, taken once; it decides whether the keyboard commands count.
    const bool over_roll = roll.rect.contains(ImGui::GetIO().MousePos);
    roll_input(state, f, painter, theme);
    if (f.listen) listen_note(state, f.listen->first, f.listen->second);
    word_fx_section(ui, state, f, {x0 + 716.0f, y0, x0 + 796.0f, y0 + ROW_H});
    run_commands(state, f, req, over_roll);
    // Has to follow the roll's input, the menu and the commands, or their changes would stay out
    // of the stored lists.
    store_dirty(params, take.cells, dirty);

    const auto pe_on = find_param(state, "pe_on");
    painter_fit_text_owned(
        painter, x0 + 4.0f, B - 8.0f, {0, 1},
        pitch_status_line(pe, roll.notes.size(), pe_on && pe_on->param->unmodulated_plain() > 0.5f),
        STATUS_FONT, theme[TEXT_DIM]);
    // The panel is drawn at absolute positions, so this dummy item tells ImGui's layout how much
    // room it took; the minimum of 1 avoids an item without size.
    ImGui::SetCursorScreenPos(v2(x0, y0));
    ImGui::Dummy(v2(std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)));
}

}  // namespace keld
