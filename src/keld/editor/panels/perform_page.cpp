// Index
// - [SECTION] Texts and colours
// - [SECTION] MORPH column
// - [SECTION] MOTION row
// - [SECTION] FX PADS column
// - [SECTION] Page

#include "keld/editor/panels/perform_page.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/core/vec2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/panels/fx_pads_panel.h"
#include "keld/editor/panels/pad_colours.h"
#include "keld/editor/perform/morph_drag.h"
#include "keld/editor/perform/morph_path.h"
#include "keld/editor/perform/motion_presets.h"
#include "keld/editor/perform/pad_kits.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/pad_sets.h"
#include "keld/editor/perform/perform_layout.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/help_texts.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/midi_learn_button.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/editor/toolkit/sync_knob.h"

namespace keld {

namespace {

// [SECTION] Texts and colours

constexpr std::string_view DESCRIPTION =
    "Blend your scenes with the MORPH pad and play FX pads live. Everything here can be automated in your "
    "DAW.";
constexpr std::string_view BLEND_HINT =
    "Drag the dot: every setting blends between the scenes in the corners";
constexpr std::string_view FILL_SCENES_HINT =
    "Fill at least two scenes first (click Verse, Hook... and set a sound for each)";
constexpr std::string_view GLIDE_NOTE = "how long a scene change takes (off = instant)";
constexpr std::string_view RECORDING_NOTE = "RECORDING: drag one loop, then let go";
constexpr std::string_view MORPH_BUTTON_USAGE = "click = on / off \u00b7 drag the dot";
constexpr std::string_view MORPH_PAD_USAGE = "drag the dot \u00b7 automate Morph X / Morph Y in your DAW";
constexpr std::string_view PRESETS_HINT =
    "Motion presets: ready-made movements for the morph dot (orbits, swells between scenes, random drift).";
constexpr std::string_view RECORD_PATH_HINT =
    "Record your own motion: click, then drag one loop on the pad and let go. The dot then loops along "
    "your path (MOTION: Your Path) at the motion rate.";
constexpr std::string_view MODE_HINT =
    "HOLD = a pad plays while you hold the mouse down. LATCH = click a pad to switch it on, click again to "
    "switch it off.";
constexpr std::string_view EDIT_PADS_HINT =
    "Edit the pads: click a pad to choose its effect (any effect in ZT KELD), set its knobs, name and "
    "color, and save or load whole pad sets.";
constexpr std::string_view KIT_HINT =
    "KIT: load a whole board of 8 pads at once. Click the name for the list, or step with the arrows. MIDI "
    "MAP links each pad to a pad on your controller.";
constexpr std::string_view NO_KITS = "save one in EDIT PADS";
constexpr std::string_view BOARD_TIP =
    "Tip: in your DAW, automate \"Pad 1\" ... \"Pad 8\" to drop these into your song.";

// Scene i takes the colour at index i, the same index SCENE_CORNERS, SCENE_NAMES and scene_weights
// use, so halo, caption and blend bar agree. Reordering one of these tables means reordering them
// together.
constexpr std::array<ThemeSlot, SCENE_COUNT> SCENE_SLOTS{ACCENT_1, ACCENT_2, ACCENT_3, HIGHLIGHT};

// Compared after rounding, so a parameter value a hair off 6 still counts as the recorded path.
constexpr float YOUR_PATH = 6.0f;  // "mphmot"
// Rows are 28 apart from 6 below the top and 24 high, so eleven fit in the height: the eleventh
// ends at 6 + 280 + 24 = 310 of 320. A longer preset list needs a taller popup.
constexpr float PRESETS_POPUP_W = 200.0f, PRESETS_POPUP_H = 320.0f;
constexpr float MOTION_BUTTON_W = 112.0f, MOTION_BUTTON_H = 24.0f;

// What the drawing functions of one frame share. It holds references and is built on the stack by
// perform_page with positional initialisers, so it must not be kept past the frame, and the field
// order has to match that list.
struct PerformFrame {
    const Ui& ui;
    HostSetter& setter;
    EditorState& state;
    Painter painter;
    ImDrawList& dl;
    Theme theme;
    // Computed once, before the buttons are handled: a click on EDIT PADS changes the layout from
    // the next frame.
    PerformLayout l;
};

// Fills the one-line hint and the larger hover help from the same text. Both the ON / OFF button
// and the pad show the help of "Morph On"; without such a help text the two are left empty and
// only value and usage remain.
void set_morph_hover(EditorState& state, std::string value, std::string_view usage) {
    const std::string_view help = param_help("Morph On").value_or(std::string_view{});
    state.hint = std::string(help);
    state.hover_help = HoverHelp{.title = "Morph", .value = std::move(value), .help = help, .usage = usage};
}

// [SECTION] MORPH column

void morph_header(PerformFrame& p) {
    const float x0 = p.l.x0, top = p.l.page.y0;
    painter_fit_text(p.painter, x0, top + 62, LEFT_MIDDLE, "MORPH", proportional_font(13), p.theme[ACCENT_1]);
    // Read before the click is handled, so the button and the branch below work with the state the
    // user saw when clicking.
    const bool on = switch_on(p.state, "mphon");
    const ControlResponse b =
        button_at(p.ui, {x0 + 70, top + 52, x0 + 140, top + 74}, on ? "ON" : "OFF", on, p.theme[ACCENT_1]);
    if (b.hovered) set_morph_hover(p.state, on ? "ON" : "OFF", MORPH_BUTTON_USAGE);
    // The scene is saved while "mphon" still has its old value, and only then is the switch
    // flipped. Turning off stores edits in the nearest scene, turning on stores the active one;
    // flipping first would make the save run in the other mode.
    if (b.clicked) {
        if (on)
            save_edits_to_nearest_scene(p.state);
        else
            save_active_scene(p.state);
        set_param_plain(p.setter, p.state, "mphon", on ? 0.0f : 1.0f);
    }
    const std::array<bool, SCENE_COUNT> filled = stored_scenes(p.state);
    // Fewer than two stored scenes leave nothing to blend between. This only swaps the hint and
    // its colour; the switch itself stays usable.
    const bool enough = std::ranges::count(filled, true) >= 2;
    // The width runs from the text's start to the pad's right edge, which keeps the line out of
    // the FX PADS column.
    draw_fit_text(p.painter, x0 + 150, top + 63, LEFT_MIDDLE, enough ? BLEND_HINT : FILL_SCENES_HINT,
                  proportional_font(10.5f), p.theme[enough ? TEXT_DIM : HIGHLIGHT], p.l.pad.x1 - x0 - 150);
}

// Presses, drags and releases on the pad: the dot follows, or RECORD PATH takes the points.
void morph_pad_input(PerformFrame& p) {
    const ControlRect& pad = p.l.pad;
    (void)control_response(combine_id(area_id(), "morphpad"), pad, Sense::ClickAndDrag);
    // The ImGui item queries refer to the item submitted last, so they must directly follow
    // control_response, with no other widget in between.
    const bool pressed = ImGui::IsItemActivated();
    const bool held = ImGui::IsItemActive();
    const bool released = ImGui::IsItemDeactivated();
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 m = ImGui::GetMousePos();
    const auto [x, y] = morph_position_at(pad, m.x, m.y);
    // While a path is being recorded the pad's input goes only to the recorder. The early return
    // keeps the drag from also writing Morph X / Morph Y and from replacing the hover text.
    if (p.state.path_recording) {
        // The pressed flag is true only in the frame the drag starts, which lets the recorder tell
        // a loop's first point from the ones that follow.
        if (held) record_path_point(p.state, x, y, pressed);
        if (released) (void)finish_path_recording(p.state, p.setter);
        return;
    }
    // Begin, move, end must stay in this order. In the frame of the press the item is both
    // activated and active, so begin and move both run and a plain click already moves the dot. In
    // the frame of the release it is no longer active, so only end runs.
    if (pressed) morph_drag_begin(p.state, p.setter);
    if (held) morph_drag_move(p.state, p.setter, x, y);
    if (released) morph_drag_end(p.state, p.setter);
    // Held counts as well as hovered, so the read-out stays while a drag leaves the pad. Values
    // are 0 to 1 and shown as percent: 0.25 gives "X 25%".
    if (hovered || held)
        set_morph_hover(p.state,
                        fmt::format("X {:.0f}% \u00b7 Y {:.0f}%", param_plain(p.state, "mphx") * 100.0f,
                                    param_plain(p.state, "mphy") * 100.0f),
                        MORPH_PAD_USAGE);
}

// Draws points given in pad units (0 to 1 on both axes) as one connected line, after mapping each
// to screen pixels with morph_point_of. Closed also joins the last point to the first.
void polyline(ImDrawList& dl, const ControlRect& pad, std::span<const MorphPoint> points, Rgba colour,
              float thickness, bool closed) {
    // A line needs two points. This also covers an empty path, so callers can pass one without
    // checking.
    if (points.size() < 2) return;
    std::vector<ImVec2> screen;
    screen.reserve(points.size());
    for (const auto& [x, y] : points) {
        const auto [sx, sy] = morph_point_of(pad, x, y);
        screen.emplace_back(sx, sy);
    }
    dl.AddPolyline(screen.data(), static_cast<int>(screen.size()), im_color(colour),
                   closed ? ImDrawFlags_Closed : ImDrawFlags_None, thickness);
}

// The dot's position as drawn: the running motion's while it runs, else the parameters'.
struct DotPosition {
    float x = 0.0f, y = 0.0f;
    // True only when x and y come from the running motion. perform_page then asks for continuous
    // repaints, and the pad adds a ring at the parameters' position.
    bool moving = false;
};

// Picks the position that both the pad and the blend bar show. The motion's position wins only
// with morph on, a motion chosen and a usable pair of values; otherwise the clamped parameters are
// used.
DotPosition dot_position(const EditorState& state, bool on) {
    const float px = std::clamp(param_plain(state, "mphx"), 0.0f, 1.0f);
    const float py = std::clamp(param_plain(state, "mphy"), 0.0f, 1.0f);
    // The two coordinates are loaded separately and relaxed, so a pair may mix two successive
    // updates. They serve only the drawing here, where that is at most a tiny offset for one
    // frame.
    const float lx = state.shared->motion_pos[0].load(std::memory_order_relaxed);
    const float ly = state.shared->motion_pos[1].load(std::memory_order_relaxed);
    // A negative x means there is no motion position to show, and the parameters are used. NaN
    // fails the same comparison, and isfinite rejects infinity, so std::clamp receives ordinary
    // numbers. With x = 1.02 the dot is drawn at 1.0.
    if (on && param_plain(state, "mphmot") > 0.5f && lx >= 0.0f && std::isfinite(lx) && std::isfinite(ly))
        return {std::clamp(lx, 0.0f, 1.0f), std::clamp(ly, 0.0f, 1.0f), true};
    return {px, py, false};
}

// Draws back to front, since later calls cover earlier ones: screen, scene halos, grid, captions,
// path, parameter ring, crosshair, dot. It changes no parameters; input was handled before it in
// morph_pad_input.
void morph_pad_draw(PerformFrame& p, const DotPosition& d, bool on) {
    const ControlRect& pad = p.l.pad;
    const float s = p.l.side;
    ImDrawList& dl = p.dl;
    dl.AddRectFilled(v2(pad.x0, pad.y0), v2(pad.x1, pad.y1), im_color(p.theme[SCREENS]), 12.0f);

    const std::array<bool, SCENE_COUNT> filled = stored_scenes(p.state);
    // The halos are circles centred on the pad's corners, so most of each lies outside it. The
    // clip rectangle cuts that off and must be popped before the captions, which bring their own
    // placement.
    dl.PushClipRect(v2(pad.x0, pad.y0), v2(pad.x1, pad.y1), true);
    // Three circles on the same centre overlap, so the colour grows stronger towards the corner.
    // On a pad 300 wide the radii are 126, 78 and 36 pixels.
    constexpr std::array<float, 3> HALO_RADII{0.42f, 0.26f, 0.12f};
    constexpr std::array<std::uint8_t, 3> HALO_ALPHAS{14, 22, 34};
    for (std::size_t i = 0; i < SCENE_COUNT; ++i) {
        const ImVec2 c(pad.x0 + s * SCENE_CORNERS[i][0], pad.y0 + s * SCENE_CORNERS[i][1]);
        for (std::size_t k = 0; k < HALO_RADII.size(); ++k) {
            // With morph off the alphas are halved to 7, 11 and 17, so the colours stay
            // recognisable but look inactive.
            const auto alpha = static_cast<std::uint8_t>(on ? HALO_ALPHAS[k] : HALO_ALPHAS[k] / 2);
            dl.AddCircleFilled(c, HALO_RADII[k] * s, im_color(with_alpha(p.theme[SCENE_SLOTS[i]], alpha)),
                               48);
        }
    }
    const ImU32 grid = im_color(with_alpha(p.theme[EDGES], 120));
    // Lines at a quarter, half and three quarters; the pad's edges complete a grid of 4 by 4. One
    // side length serves both axes, so the pad has to be square.
    for (int k = 1; k < 4; ++k) {
        const float f = static_cast<float>(k) / 4.0f;
        dl.AddLine(v2(pad.x0 + s * f, pad.y0), v2(pad.x0 + s * f, pad.y1), grid, 1.0f);
        dl.AddLine(v2(pad.x0, pad.y0 + s * f), v2(pad.x1, pad.y0 + s * f), grid, 1.0f);
    }
    dl.PopClipRect();

    // Each anchor matches its scene's corner, so that the text grows inwards. The order must be
    // that of SCENE_CORNERS.
    constexpr std::array<FitAnchor, SCENE_COUNT> CAPTION_ANCHORS{LEFT_TOP, RIGHT_TOP, LEFT_BOTTOM,
                                                                 RIGHT_BOTTOM};
    for (std::size_t i = 0; i < SCENE_COUNT; ++i) {
        // Corner coordinates are compared exactly with 0: that means left or top, and anything
        // else is taken as right or bottom. The table must therefore hold a true 0 there.
        const float cx = SCENE_CORNERS[i][0] == 0.0f ? pad.x0 + 26 : pad.x1 - 26;
        const float cy = SCENE_CORNERS[i][1] == 0.0f ? pad.y0 + 8 : pad.y1 - 8;
        const std::string caption =
            filled[i] ? std::string(SCENE_NAMES[i]) : fmt::format("{} (empty)", SCENE_NAMES[i]);
        painter_fit_text(p.painter, cx, cy, CAPTION_ANCHORS[i], caption, proportional_font(12),
                         p.theme[SCENE_SLOTS[i]]);
    }

    // A recording in progress hides the stored path. It is drawn open because its end is still
    // moving, whereas the stored path below is drawn closed, as the dot loops along it.
    if (p.state.path_recording) {
        polyline(dl, pad, p.state.path_buffer, p.theme[HIGHLIGHT], 2.5f, false);
        painter_fit_text(p.painter, (pad.x0 + pad.x1) / 2, pad.y0 + 30, CENTRE, RECORDING_NOTE,
                         proportional_font(12), p.theme[HIGHLIGHT]);
    } else if (std::lround(param_plain(p.state, "mphmot")) == std::lround(YOUR_PATH)) {
        std::vector<MorphPoint> path;
        // With nothing stored the path stays empty, and polyline then draws nothing.
        if (const auto stored = instance_fields(p.state).morph_path.read()) path = *stored;
        polyline(dl, pad, path, with_alpha(p.theme[HIGHLIGHT], 120), 1.5f, true);
    }

    // While a motion carries the dot, this ring marks where Morph X / Morph Y themselves stand,
    // which is where the dot returns when the motion stops.
    if (d.moving) {
        const auto [rx, ry] = morph_point_of(pad, std::clamp(param_plain(p.state, "mphx"), 0.0f, 1.0f),
                                             std::clamp(param_plain(p.state, "mphy"), 0.0f, 1.0f));
        dl.AddCircle(v2(rx, ry), 7.0f, im_color(with_alpha(p.theme[TEXT], 140)), 24, 1.5f);
    }
    const auto [dx, dy] = morph_point_of(pad, d.x, d.y);
    // Crosshair, glow and dot take lower alphas or the dim text colour with morph off. The
    // position stays visible, so it can be set before switching on.
    const ImU32 hair = im_color(with_alpha(p.theme[ACCENT_2], on ? 90 : 40));
    dl.AddLine(v2(dx, pad.y0), v2(dx, pad.y1), hair, 1.0f);
    dl.AddLine(v2(pad.x0, dy), v2(pad.x1, dy), hair, 1.0f);
    dl.AddCircleFilled(v2(dx, dy), 16.0f, im_color(with_alpha(p.theme[ACCENT_2], on ? 50 : 20)), 32);
    dl.AddCircleFilled(v2(dx, dy), 9.0f, im_color(on ? p.theme[ACCENT_2] : p.theme[TEXT_DIM]), 24);
    dl.AddCircle(v2(dx, dy), 9.0f, im_color(p.theme[TEXT]), 24, 2.0f);
}

// Shows each scene's share as a segment of a bar as wide as the pad. With a side of 400 and
// weights 0.5, 0.25, 0.25 and 0, the segments are 200, 100 and 100 pixels and the fourth is left
// out.
void blend_bar(PerformFrame& p, const DotPosition& d, bool on) {
    const float x0 = p.l.x0, pb = p.l.pad.y1, s = p.l.side;
    const std::array<float, SCENE_COUNT> w = scene_weights(d.x, d.y);
    float x = x0;
    for (std::size_t i = 0; i < SCENE_COUNT; ++i) {
        const float width = w[i] * s;
        // Segments of half a pixel or less are not drawn, but x still advances by their width, so
        // the following ones keep their exact place.
        if (width > 0.5f)
            p.dl.AddRectFilled(v2(x, pb + 10), v2(x + width, pb + 24),
                               im_color(with_alpha(p.theme[SCENE_SLOTS[i]], on ? 200 : 70)), 3.0f);
        x += width;
    }
    // Uses the same position as the bar, so words and segments agree while a motion runs too.
    draw_fit_text_owned(p.painter, x0, pb + 36, LEFT_MIDDLE, morph_readout(d.x, d.y),
                        proportional_font(10.5f), p.theme[TEXT_DIM], s);
}

void scene_glide(PerformFrame& p) {
    const float x0 = p.l.x0, pb = p.l.pad.y1, s = p.l.side;
    painter_fit_text(p.painter, x0, pb + 70, LEFT_MIDDLE, "SCENE GLIDE", proportional_font(12),
                     p.theme[ACCENT_1]);
    // If the parameter isn't found, the caption and note still appear and only the control is left
    // out.
    if (const auto glide = find_param(p.state, "sglide")) {
        // This control takes its place from ImGui's cursor, unlike button_at, which is given a
        // rectangle. The cursor must be set right before it.
        ImGui::SetCursorScreenPos(v2(x0 + 100, pb + 58));
        (void)vertical_drag_value(p.ui, p.setter, p.state, *glide, 110, p.theme[ACCENT_1]);
    }
    draw_fit_text(p.painter, x0 + 230, pb + 70, LEFT_MIDDLE, GLIDE_NOTE, proportional_font(10.5f),
                  p.theme[TEXT_DIM], s - 230);
}

// [SECTION] MOTION row

// The PRESETS popup's rows; true when one was chosen (the popup then closes).
bool motion_preset_list(const Ui& ui, const ControlRect& area, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    // Only the preset that stands for no motion can be shown as selected. The other rows stay
    // unlit even while a motion runs, as they aren't compared with the current settings.
    const bool none = std::lround(param_plain(state, "mphmot")) == 0;
    // Holds indices into MOTION_PRESETS in display order. Names and apply_motion_preset need
    // rows[k]; k only gives the row's place on screen.
    const std::array<std::size_t, MOTION_PRESETS.size()> rows = motion_preset_order();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Row k starts 6 + 28k below the popup's top: the third (k = 2) covers 62 to 86, leaving 4
        // pixels before the next.
        const float y = area.y0 + 6 + 28 * static_cast<float>(k);
        const bool selected = rows[k] == MOTION_NONE && none;
        if (button_at(ui, {area.x0 + 6, y, area.x0 + 194, y + 24}, MOTION_PRESETS[rows[k]].name, selected,
                      theme[HIGHLIGHT])
                .clicked) {
            apply_motion_preset(state, setter, rows[k]);
            // Leaving at once means the rows below aren't submitted in this frame; the caller
            // closes the popup anyway.
            return true;
        }
    }
    return false;
}

// Draws the PRESETS button and, while open, the popup above it. The open flag lives in the
// toolkit's ImGui storage under an id of its own, so it lasts between frames without a field in
// EditorState.
void motion_presets_menu(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& button) {
    const Theme theme = current_palette();
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID open_key = combine_id(area_id(), "motion presets");
    // A copy taken before the click is handled. An opening click therefore shows the popup from
    // the next frame, and a closing click still draws it once more.
    const bool open = memory.GetBool(open_key, false);
    const ControlResponse b = button_at(ui, button, "PRESETS", open, theme[HIGHLIGHT]);
    if (b.hovered) state.hint = PRESETS_HINT;
    if (b.clicked) memory.SetBool(open_key, !open);
    if (!open) return;

    // The popup sits above the button: 326 is its height of 320 plus a gap of 6. A button at 600
    // gives 274 to 594. Close to the top of the screen it is pushed down to keep 4 pixels from the
    // edge, and may then cover the button.
    const float screen_top = ImGui::GetMainViewport()->Pos.y;
    const ControlRect area{button.x0, std::max(button.y0 - 326, screen_top + 4), button.x0 + PRESETS_POPUP_W,
                           std::max(button.y0 - 326, screen_top + 4) + PRESETS_POPUP_H};
    ImGui::SetNextWindowPos(v2(area.x0, area.y0));
    ImGui::SetNextWindowSize(v2(PRESETS_POPUP_W, PRESETS_POPUP_H));
    // The window itself is made invisible, without background, border or padding, because the
    // rounded panel is drawn by hand below. One colour and two style variables are pushed, and the
    // pops after End must match those numbers.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    bool chosen = false;
    // Begin returns false when the contents can be skipped, but End is required either way, so it
    // stands outside the if.
    if (ImGui::Begin("##motion presets", nullptr, FLAGS)) {
        // Raised in every frame it is drawn, so a click on the page behind can't leave the popup
        // underneath.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[PANELS]), 10.0f);
        dl.AddRect(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[EDGES]), 10.0f);
        chosen = motion_preset_list(ui, area, setter, state);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    const ImVec2 m = ImGui::GetMousePos();
    // A press on the PRESETS button doesn't count as outside, because the button already toggles
    // the flag itself.
    const bool press_outside =
        ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !area.contains(m) && !button.contains(m);
    if (chosen || press_outside) memory.SetBool(open_key, false);
}

// The column of PRESETS and RECORD PATH at the layout's cursor.
void record_path_button(const Ui& ui, HostSetter& setter, EditorState& state) {
    const Theme theme = current_palette();
    // Reserves 66 pixels of height: 14 left free, 24 for PRESETS, a gap of 4 and 24 for RECORD
    // PATH. The buttons lie at 14 to 38 and 42 to 66 within it.
    const ControlRect column = take_rect(MOTION_BUTTON_W, 14 + MOTION_BUTTON_H + 4 + MOTION_BUTTON_H);
    const ControlRect presets{column.x0, column.y0 + 14, column.x1, column.y0 + 14 + MOTION_BUTTON_H};
    const ControlRect record{column.x0, presets.y1 + 4, column.x1, presets.y1 + 4 + MOTION_BUTTON_H};
    const bool armed = state.path_recording;
    const ControlResponse r =
        button_at(ui, record, armed ? "CANCEL" : "RECORD PATH", armed, theme[HIGHLIGHT]);
    if (r.hovered) state.hint = RECORD_PATH_HINT;
    // The same call arms and cancels, matching the two captions. A finished loop ends the
    // recording elsewhere, on the release in morph_pad_input.
    if (r.clicked) toggle_path_recording(state);
    motion_presets_menu(ui, setter, state, presets);
}

void motion_row(PerformFrame& p) {
    const float x0 = p.l.x0, pb = p.l.pad.y1;
    painter_fit_text(p.painter, x0, pb + 106, LEFT_MIDDLE, "MOTION", proportional_font(12),
                     p.theme[HIGHLIGHT]);
    const auto shape = find_param(p.state, "mphmot");
    const auto sync = find_param(p.state, "mphsync");
    const auto rate = find_param(p.state, "mphrate");
    const auto division = find_param(p.state, "mphdiv");
    const auto size = find_param(p.state, "mphsize");
    // The row needs all five parameters; if one is missing, only the title is shown. Returning
    // here comes before the style push, which keeps ImGui's style stack balanced.
    if (!shape || !sync || !rate || !division || !size) return;
    ImGui::SetCursorScreenPos(v2(x0, pb + 118));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(6, 6));
    // A group makes a control of several items count as one, so same_row puts the next control
    // beside the whole and not beside its last part.
    ImGui::BeginGroup();
    (void)arrow_picker(p.ui, p.setter, p.state, *shape, "Shape", 104);
    ImGui::EndGroup();
    same_row();
    ImGui::BeginGroup();
    sync_knob(p.ui, p.setter, p.state, *sync, *rate, *division, "Rate", p.theme[HIGHLIGHT], 0.8f);
    ImGui::EndGroup();
    same_row();
    knob(p.ui, p.setter, p.state, *size, "Size", p.theme[HIGHLIGHT], 0.8f);
    same_row();
    ImGui::BeginGroup();
    record_path_button(p.ui, p.setter, p.state);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

// [SECTION] FX PADS column

void pads_header(PerformFrame& p) {
    const float xf = p.l.xf, xr = p.l.xr, top = p.l.page.y0;
    painter_fit_text(p.painter, xf, top + 62, LEFT_MIDDLE, "FX PADS", proportional_font(13),
                     p.theme[HIGHLIGHT]);
    const bool latch = p.state.pad_latch;
    const ControlResponse mode = button_at(p.ui, {xf + 80, top + 52, xf + 200, top + 74},
                                           latch ? "MODE: LATCH" : "MODE: HOLD", latch, p.theme[HIGHLIGHT]);
    if (mode.hovered) p.state.hint = MODE_HINT;
    if (mode.clicked) flip_pad_mode(p.state, p.setter);
    // The button exists only while a pad is on. any_pad_on comes first in the condition, so
    // otherwise it is neither drawn nor clickable.
    if (any_pad_on(p.state) &&
        button_at(p.ui, {xf + 206, top + 52, xf + 296, top + 74}, "ALL OFF", true, p.theme[HIGHLIGHT])
            .clicked)
        switch_pads_off(p.state, p.setter);
    const bool editing = p.state.pad_edit_open;
    const ControlResponse edit = button_at(p.ui, {xr - 110, top + 52, xr, top + 74},
                                           editing ? "DONE" : "EDIT PADS", editing, p.theme[ACCENT_1]);
    if (edit.hovered) p.state.hint = EDIT_PADS_HINT;
    if (edit.clicked) p.state.pad_edit_open = !editing;
}

// Draws pad i from its state after this frame's input. Being on decides the face before hovering
// does, so a pad that is on looks the same under the mouse.
void draw_pad(PerformFrame& p, const PadConfig& pad, std::size_t i, const ControlRect& r, bool hovered) {
    const bool on = pad_on(p.state, i);
    const bool editing = p.state.pad_edit_open;
    const Rgba c = pad_colour(p.theme, pad.color);
    ImDrawList& dl = p.dl;
    dl.AddRectFilled(v2(r.x0, r.y0 + 3), v2(r.x1, r.y1 + 3), IM_COL32(0, 0, 0, 110), 12.0f);
    const Rgba face = on ? with_alpha(c, 170) : p.theme[hovered ? HOVER : PANELS_RAISED];
    dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(face), 12.0f);
    if (on)
        dl.AddRect(v2(r.x0 + 2, r.y0 + 2), v2(r.x1 - 2, r.y1 - 2), im_color(with_alpha(c, 200)), 12.0f, 0,
                   2.0f);
    // The pad being edited gets a thicker frame in the text colour, which stands out whatever the
    // pad's own colour is.
    if (editing && p.state.edited_pad == i)
        dl.AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(p.theme[TEXT]), 12.0f, 0, 3.0f);
    else
        dl.AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(c), 12.0f, 0, 1.2f);
    const float w = r.width(), h = r.height();
    // Pads are counted from 0 in code and from 1 on screen, as in the "Pad 1" to "Pad 8" names of
    // the tip.
    painter_fit_text_display(p.painter, r.x0 + 12, r.y0 + 10, LEFT_TOP, i + 1, proportional_font(11),
                             on ? p.theme[TEXT] : c);
    draw_fit_text_owned(p.painter, r.x0 + w / 2, r.y0 + h / 2 - 6, CENTRE, pad_caption(pad),
                        proportional_font(18), on ? p.theme[TEXT] : c, w - 20);
    draw_fit_text_owned(p.painter, r.x0 + w / 2, r.y0 + h - 14, CENTRE, pad_value_line(pad),
                        proportional_font(10.5f), p.theme[on ? TEXT : TEXT_DIM], w - 16);
}

// Handles and draws the pads one by one. It indexes the configurations by the position in
// PAD_PARAM_IDS, so current_pads has to return at least that many entries.
void pad_grid(PerformFrame& p) {
    const std::vector<PadConfig> pads = current_pads(p.state);
    // Each pad's id combines this one with its index, so ImGui tracks a press for one pad without
    // mixing it up with its neighbours.
    const ImGuiID grid_id = combine_id(area_id(), "fxpad");
    for (std::size_t i = 0; i < PAD_PARAM_IDS.size(); ++i) {
        const ControlRect r = fx_pad_rect(p.l, i);
        const ControlResponse resp =
            control_response(combine_id(grid_id, static_cast<std::int32_t>(i)), r, Sense::Click);
        // Has to be read before midi_learn_button, since it asks about the last item submitted.
        const bool held = ImGui::IsItemActive();
        if (p.state.pad_edit_open) {
            // The hold is released in every frame spent in edit or latch mode. A pad still held
            // when the mode changes is thus let go and doesn't keep sounding.
            hold_pad(p.state, p.setter, i, false);
            if (resp.clicked) p.state.edited_pad = static_cast<std::uint8_t>(i);
        } else if (p.state.pad_latch) {
            hold_pad(p.state, p.setter, i, false);
            if (resp.clicked) latch_pad_click(p.state, p.setter, i);
        } else {
            // Called with false as well as true, because the frame after the mouse button goes up
            // is what ends the hold.
            hold_pad(p.state, p.setter, i, held);
        }
        if (const auto param = find_param(p.state, PAD_PARAM_IDS[i]))
            midi_learn_button(p.ui, p.state, *param, resp, r);
        // Comes after the input, so the pad is drawn with what the click has just changed.
        draw_pad(p, pads[i], i, r, resp.hovered);
        if (resp.hovered) p.state.hint = pad_hint(pads[i], i, p.state.pad_edit_open);
    }
}

// Picks a kit in two steps, category and then kit. The catalogue is rebuilt each frame, so its
// indices are valid only within this call, and just the category and whether it was chosen by hand
// are kept in the state.
void kit_pickers(PerformFrame& p) {
    const float xk = p.l.xf + 64, bottom = p.l.page.y1;
    // Both rows are measured from the page's bottom: 24 high with a gap of 6. With the bottom at
    // 600 they cover 526 to 550 and 556 to 580.
    const ControlRect category_rect{xk, bottom - 74, xk + 230, bottom - 50};
    const ControlRect kit_rect{xk, bottom - 44, xk + 230, bottom - 20};
    painter_fit_text(p.painter, xk - 6, category_rect.cy(), RIGHT_MIDDLE, "CATEGORY", proportional_font(10),
                     p.theme[TEXT_DIM]);
    painter_fit_text(p.painter, xk - 6, kit_rect.cy(), RIGHT_MIDDLE, "KIT", proportional_font(10),
                     p.theme[TEXT_DIM]);

    EditorState& state = p.state;
    const std::vector<PadConfig> pads = current_pads(state);
    // The user's sets are read from their file only while "My Kits" is shown.
    const std::vector<PadSet> sets =
        state.kit_category == MY_KITS ? listed_pad_sets(state) : std::vector<PadSet>{};
    const std::vector<PadKit> catalogue = pad_kit_catalogue(sets);
    // Until the user picks a category, it follows the kit that matches the current pads. After a
    // pick it stays put, or the next frame would jump back to the matching kit's category.
    if (!state.kit_category_by_hand)
        if (const auto kit = matching_kit(catalogue, pads)) state.kit_category = catalogue[*kit].category;
    // MY_KITS is the highest category allowed. Without this limit, a larger value in the state
    // would index past the end of KIT_CATEGORIES just below.
    state.kit_category = std::min<std::uint8_t>(state.kit_category, MY_KITS);

    // Static, so the strings are built on the first call only and not in every frame.
    static const std::vector<std::string> CATEGORY_NAMES(KIT_CATEGORIES.begin(), KIT_CATEGORIES.end());
    const IndexPick category = index_picker(p.ui, category_rect, KIT_CATEGORIES[state.kit_category],
                                            CATEGORY_NAMES, state.kit_category, p.theme[ACCENT_1]);
    if (category.middle.hovered)
        state.hint =
            fmt::format("KIT CATEGORY: {} kits in {} categories. Pick a category, then a kit next to it.",
                        catalogue.size(), KIT_CATEGORIES.size());
    if (category.changed) {
        state.kit_category = static_cast<std::uint8_t>(std::min<std::size_t>(category.index, MY_KITS));
        state.kit_category_by_hand = true;
        return;  // the kit list follows from the next frame
    }

    // These two lists run in parallel: names[n] belongs to catalogue[in_category[n]]. If the
    // category's kits are at 4, 5 and 9 in the catalogue, the picker's index 2 means kit 9.
    std::vector<std::size_t> in_category;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < catalogue.size(); ++k) {
        if (catalogue[k].category != state.kit_category) continue;
        in_category.push_back(k);
        names.push_back(catalogue[k].name);
    }
    if (in_category.empty()) {
        painter_fit_text(p.painter, xk + 6, kit_rect.cy(), LEFT_MIDDLE, NO_KITS, proportional_font(10),
                         p.theme[TEXT_DIM]);
        return;
    }
    const std::optional<std::size_t> current = matching_kit(catalogue, pads, state.kit_category);
    // Turns the catalogue index back into a place in the filtered list. With no matching kit the
    // position is one past the end, so no name is marked and the picker reads "Custom".
    const std::size_t position =
        current ? static_cast<std::size_t>(std::ranges::find(in_category, *current) - in_category.begin())
                : names.size();
    const IndexPick kit =
        index_picker(p.ui, kit_rect, current ? std::string_view(catalogue[*current].name) : "Custom", names,
                     position, p.theme[ACCENT_1]);
    if (kit.middle.hovered) state.hint = KIT_HINT;
    // The picker's index is checked before it is translated, because the starting position may
    // itself lie past the end.
    if (kit.changed && kit.index < in_category.size()) load_pad_kit(state, catalogue[in_category[kit.index]]);
}

}  // namespace

// [SECTION] Page

void perform_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r) {
    const Painter painter = ui_painter(ui);
    // The initialisers follow PerformFrame's field order. The draw list is the painter's own, so
    // direct drawing and painter calls land in one list in the order they are made.
    PerformFrame p{ui,
                   setter,
                   state,
                   painter,
                   *painter.draw_list,
                   current_palette(),
                   perform_layout(r, state.pad_edit_open)};

    // Drawn first, as it would otherwise cover the controls.
    draw_raised_panel(painter, r, p.theme[PANELS], 14);
    draw_glow_text(painter, r.x0 + 18, r.y0 + 24, LEFT_MIDDLE, "PERFORM", proportional_font(20),
                   p.theme[TEXT]);
    draw_fit_text(painter, r.x0 + 130, r.y0 + 25, LEFT_MIDDLE, DESCRIPTION, proportional_font(11.5f),
                  p.theme[TEXT_DIM], r.width() - 250);
    // Only clears the flag; the rest of the page is still drawn for this frame.
    if (button_at(ui, {r.x1 - 100, r.y0 + 10, r.x1 - 14, r.y0 + 38}, "CLOSE", false, p.theme[ACCENT_2])
            .clicked)
        state.perform_open = false;

    // Header and pad input run before the switch and dot position are read, so that a click or
    // drag is already part of what is drawn below.
    morph_header(p);
    morph_pad_input(p);
    const bool on = switch_on(state, "mphon");
    const DotPosition dot = dot_position(state, on);
    // The dot follows the audio side's motion: every frame while it runs.
    if (dot.moving) request_repaint(state, std::chrono::milliseconds{0});
    // Pad and bar get the same position. Reading it twice could catch the motion at two different
    // points.
    morph_pad_draw(p, dot, on);
    blend_bar(p, dot, on);
    scene_glide(p);
    motion_row(p);

    pads_header(p);
    pad_grid(p);
    // Read again after pads_header, which may just have flipped it. The pads are fetched anew too,
    // after the grid has handled its clicks.
    if (state.pad_edit_open) {
        fx_pads_panel(ui, setter, state, {p.l.xf, p.l.area_bottom + 10, p.l.xr, r.y1 - 52},
                      current_pads(state));
        draw_fit_text(painter, p.l.xf, r.y1 - 32, LEFT_MIDDLE, BOARD_TIP, proportional_font(10.5f),
                      p.theme[TEXT_DIM], p.l.xr - p.l.xf);
    } else {
        // The board closed: its popup with it, and a HOLD TO HEAR still pressed lets go.
        state.pad_board_popup = NO_PAD_POPUP;
        // Sent for the whole board in every frame it is closed, so it makes no difference how the
        // board was closed.
        for (std::size_t i = 0; i < PAD_PARAM_IDS.size(); ++i) audition_pad(state, setter, i, false);
        kit_pickers(p);
    }
}

}  // namespace keld
