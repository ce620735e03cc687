/*
 * Draws the microphone window anew each frame and applies what the user does in it.
 * open_mic_modeler positions the window, runs mic_modeler_panel inside it and clears
 * mic_modeler_open on CLOSE or Escape. The panel reads the two current choices, lets the pickers
 * replace them, then reads them again, so that the plot, the info text and the tips follow the
 * newest choice. Positions are offsets from the window's rectangle, and edits go to the host
 * through the setter.
 */
#include "keld/editor/panels/mic_modeler_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>

#include <fmt/format.h>

#include "keld/assistant/mic_plot.h"
#include "keld/assistant/mic_texts.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/mic_actions.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/panels/mic_modeler_layout.h"
#include "keld/editor/panels/mic_picker.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/wrapped_text.h"

namespace keld {

namespace {

// [SECTION] Layout of the body, in points from the window's edges
constexpr float COLUMN_MARGIN = 14.0f, COLUMN_GAP = 12.0f;
constexpr float COLUMN_WIDTH = (MIC_WINDOW_WIDTH - 2 * COLUMN_MARGIN - COLUMN_GAP) / 2;  // 290
constexpr float PICKER_TOP = 60.0f, PICKER_BOTTOM = 282.0f;
// PLOT_BOTTOM_UP counts from the window's bottom edge, the other three from its top. In a window
// 520 high the plot runs from 292 to 430.
constexpr float PLOT_TOP = 292.0f, PLOT_BOTTOM_UP = 90.0f;
constexpr float FOOTER_WIDTH = MIC_WINDOW_WIDTH - 2 * COLUMN_MARGIN;  // 592
constexpr std::uint8_t SHADOW_ALPHA = 150;

constexpr std::string_view MORPH_HINT =
    "How far your mic morphs toward the other one: 0% = your mic as it is, 100% = the full change.";
constexpr std::string_view DISTANCE_HINT =
    "How far you sang from the mic. Directional mics (cardioid, figure-8) get boomy up close, omni mics "
    "don't: "
    "this takes your mic's boom out and puts in the boom the other mic would have at the same distance. 0 = "
    "off.";
constexpr std::string_view OFF_INFO =
    "Off. Search or pick the mic you recorded with and the mic you want (it switches on).";

void background(ImDrawList& dl, const ControlRect& w, const Theme& theme) {
    // The shadow is the same shape 6 points lower, drawn first so that the panel covers all but
    // its lower rim. It reaches below w, which is why the window is made taller than w.
    dl.AddRectFilled(v2(w.x0, w.y0 + 6), v2(w.x1, w.y1 + 6), IM_COL32(0, 0, 0, SHADOW_ALPHA), 12.0f);
    dl.AddRectFilled(v2(w.x0, w.y0), v2(w.x1, w.y1), im_color(theme[PANELS]), 12.0f);
    dl.AddRect(v2(w.x0, w.y0), v2(w.x1, w.y1), im_color(theme[ACCENT_3]), 12.0f, 0, 1.5f);
}

// Draws the grid, then the curve over it. While the modeler is off the curve still shows the
// chosen change, but in the dim text colour.
void response_plot(const Ui& ui, EditorState& state, const ControlRect& p, bool on, const MicChoice& from,
                   const MicChoice& to) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(p.x0, p.y0), v2(p.x1, p.y1), im_color(theme[SCREENS]), 6.0f);
    for (const float db : {-6.0f, 0.0f, 6.0f}) {
        const float y = mic_plot_y(db, p);
        // The 0 dB line is stronger than the lines at +-6 dB, because it marks where nothing
        // changes.
        dl.AddLine(v2(p.x0, y), v2(p.x1, y), im_color(with_alpha(theme[TEXT_DIM], db == 0.0f ? 90 : 40)),
                   1.0f);
    }
    constexpr std::array<std::pair<float, std::string_view>, 3> LINES{
        {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}}};
    for (const auto& [hz, label] : LINES) {
        const float x = mic_plot_x(hz, p);
        dl.AddLine(v2(x, p.y0), v2(x, p.y1), im_color(with_alpha(theme[TEXT_DIM], 40)), 1.0f);
        painter_fit_text(painter, x + 3, p.y1 - 8, {0, 1}, label, {FontFamily::Proportional, 9.0f},
                         theme[TEXT_DIM]);
    }
    // Has to come before the points are built, since they are read from state.mic_curve.db.
    mic_curve_update(state.mic_curve, from, to, param_plain(state, "micamt"), param_plain(state, "micdist"));
    // The grid depends on constants only, so it is built once and kept. Its entries pair with the
    // curve's dB values by index.
    static const std::vector<float> grid = mic_plot_grid(0, MIC_PLOT_LAST_POINT);
    const std::vector<ImVec2> points = mic_plot_points(grid, state.mic_curve.db, p);
    dl.AddPolyline(points.data(), static_cast<int>(points.size()),
                   im_color(on ? theme[ACCENT_3] : theme[TEXT_DIM]), ImDrawFlags_None, 2.0f);
    painter_fit_text(painter, p.x0 + 6, p.y0 + 10, {0, 1}, "WHAT CHANGES", {FontFamily::Proportional, 9.5f},
                     theme[TEXT_DIM]);
}

void tips_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& w,
              const MicChoice& from) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float c1 = w.x0 + COLUMN_MARGIN;
    // 68 up from the bottom is the middle of the tip buttons, which span from 80 to 56 up.
    painter_fit_text(painter, c1, w.y1 - 68, {0, 1}, "TIPS FOR YOUR MIC", {FontFamily::Proportional, 10.0f},
                     theme[TEXT]);
    // The tips depend on the recording mic and the distance, so the row can change while DISTANCE
    // is being dragged.
    const std::vector<MicTip> tips = mic_tips(from, param_plain(state, "micdist"));
    if (tips.empty()) {
        painter_fit_text(painter, w.x0 + 132, w.y1 - 68, {0, 1}, "none: this mic needs nothing extra",
                         {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
        return;
    }
    // One rectangle per tip in the same order, so index i serves both lists below.
    const std::vector<ControlRect> rects = tip_button_rects(tips, w.x0, w.y1);
    for (std::size_t i = 0; i < tips.size(); ++i) {
        const ControlResponse b = button_at(ui, rects[i], tips[i].title, false, {});
        if (b.hovered) state.hint = mic_tip_hint(tips[i]);
        if (b.clicked) apply_mic_tip(setter, state, tips[i], ImGui::GetTime());
    }
}

// MORPH or DISTANCE: the label, the value box and what it does; true while hovered.
bool setting_drag(const Ui& ui, HostSetter& setter, EditorState& state, float c2, float top,
                  std::string_view label, std::string_view id, std::string_view note) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    painter_fit_text(painter, c2, top + 12, {0, 1}, label, {FontFamily::Proportional, 11.0f}, theme[TEXT]);
    bool hovered = false;
    // If the parameter is not found, the label and note are still drawn and the row reports no
    // hover.
    if (const auto param = find_param(state, id)) {
        ImGui::SetCursorScreenPos(v2(c2 + 58, top));
        // The value box is 76 wide from c2 + 58, so it ends at c2 + 134, 8 points before the note.
        hovered = vertical_drag_value(ui, setter, state, *param, 76, theme[ACCENT_3]).hovered;
    }
    painter_fit_text(painter, c2 + 142, top + 12, {0, 1}, note, {FontFamily::Proportional, 9.5f},
                     theme[TEXT_DIM]);
    return hovered;
}

}  // namespace

// Draws the whole window content into w and returns whether CLOSE was clicked. It leaves the open
// flag alone; the caller clears it.
bool mic_modeler_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& w) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    background(*painter.draw_list, w, theme);
    const float c1 = w.x0 + COLUMN_MARGIN, c2 = c1 + COLUMN_WIDTH + COLUMN_GAP;

    if (const auto on = find_param(state, "micon")) {
        ImGui::SetCursorScreenPos(v2(w.x0 + 12, w.y0 + 10));
        power_switch(ui, setter, state, *on);
    }
    painter_fit_text(painter, w.x0 + 46, w.y0 + 23, {0, 1}, "MIC MODELER", {FontFamily::Proportional, 15.0f},
                     theme[TEXT]);
    // The last argument is the width left for the subtitle, ending 6 points before the CLOSE
    // button: 620 - 82 - 160 = 378.
    draw_fit_text_owned(painter, w.x0 + 160, w.y0 + 24, {0, 1}, mic_modeler_subtitle(),
                        {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM], w.x1 - 82 - (w.x0 + 160));
    // Kept for the end instead of returning at once, so the frame in which the window closes is
    // still drawn completely.
    const bool close =
        button_at(ui, {w.x1 - 76, w.y0 + 10, w.x1 - 12, w.y0 + 36}, "CLOSE", false, {}).clicked;

    const FitFont heading{FontFamily::Proportional, 11.0f};
    painter_fit_text(painter, c1, w.y0 + 50, {0, 1}, "1  RECORDED WITH (your mic)", heading, theme[ACCENT_2]);
    painter_fit_text(painter, c2, w.y0 + 50, {0, 1}, "2  SOUND LIKE (the mic you want)", heading,
                     theme[ACCENT_1]);

    // Both choices are read before either picker runs, and picks are applied only after both are
    // drawn, so a pick on one side cannot change what the other side shows halfway through the
    // frame.
    const MicChoice from = current_mic_choice(state, MIC_SOURCE), to = current_mic_choice(state, MIC_TARGET);
    const MicPickerResult source =
        mic_picker(ui, state, {c1, w.y0 + PICKER_TOP, c1 + COLUMN_WIDTH, w.y0 + PICKER_BOTTOM}, MIC_SOURCE,
                   from, theme[ACCENT_2]);
    const MicPickerResult target =
        mic_picker(ui, state, {c2, w.y0 + PICKER_TOP, c2 + COLUMN_WIDTH, w.y0 + PICKER_BOTTOM}, MIC_TARGET,
                   to, theme[ACCENT_1]);
    if (source.picked) apply_mic_pick(setter, state, MIC_SOURCE, *source.picked);
    if (target.picked) apply_mic_pick(setter, state, MIC_TARGET, *target.picked);

    // Read after the picks, because a pick can change the switch as well as the choices; the
    // values from before would leave the plot and texts a frame behind.
    const bool on = param_plain(state, "micon") >= 0.5f;
    const MicChoice from_now = current_mic_choice(state, MIC_SOURCE),
                    to_now = current_mic_choice(state, MIC_TARGET);
    response_plot(ui, state, {c1, w.y0 + PLOT_TOP, c1 + COLUMN_WIDTH, w.y1 - PLOT_BOTTOM_UP}, on, from_now,
                  to_now);

    // The settings column starts level with the top of the plot, with its two rows 30 points
    // apart.
    const float r = w.y0 + PLOT_TOP;
    const bool morph =
        setting_drag(ui, setter, state, c2, r, "MORPH", "micamt", "from your mic to the mic you want");
    const bool distance = setting_drag(ui, setter, state, c2, r + 30, "DISTANCE", "micdist",
                                       "how close you sang (proximity bass)");

    // Later assignments win: the DISTANCE hint, then the MORPH hint, then the target picker's
    // info, then the source picker's. The general description fills in only when none of them gave
    // a text.
    std::string info;
    if (target.info)
        info = *target.info;
    else if (source.info)
        info = *source.info;
    if (morph) info = MORPH_HINT;
    if (distance) info = DISTANCE_HINT;
    if (info.empty())
        info = on ? fmt::format("{} to {}. {}", source_choice_name(from_now), target_choice_name(to_now),
                                mic_choice_description(to_now, MIC_TARGET))
                  : std::string(OFF_INFO);
    // The text may run down to 84 above the bottom edge, 4 points short of the tip buttons.
    draw_wrapped_text(ui, c2, r + 62, info, {FontFamily::Proportional, 11.0f}, theme[TEXT], COLUMN_WIDTH,
                      w.y1 - 84);

    // Uses the choice read after the picks, so the tips belong to the mic now selected.
    tips_row(ui, setter, state, w, from_now);
    draw_wrapped_text(ui, c1, w.y1 - 38, mic_modeler_footer(), {FontFamily::Proportional, 9.5f},
                      theme[TEXT_DIM], FOOTER_WIDTH, w.y1 - 2);
    return close;
}

void open_mic_modeler(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& anchor,
                      const ControlRect& screen) {
    if (!state.mic_modeler_open) return;
    const ControlRect w = mic_modeler_rect(anchor, screen);
    // Keyboard focus as the frame began: Escape in the search box leaves the box, not the window.
    const bool typing = ImGui::GetIO().WantTextInput || state.value_entry.text.has_value();
    ImGui::SetNextWindowPos(v2(w.x0, w.y0));
    ImGui::SetNextWindowSize(v2(w.width(), w.height() + 8));  // room for the shadow
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    // The panel paints its own background and shadow, so ImGui's decoration and background are
    // off. NoMove and NoSavedSettings leave the position to the rectangle computed each frame.
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
    bool close = false;
    if (ImGui::Begin("##mic modeler", nullptr, FLAGS)) {
        // Repeated each frame, so the window stays above others that were brought forward in the
        // meantime.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        close = mic_modeler_panel(ui, setter, state, w);
    }
    // ImGui requires End after Begin even when Begin returns false, so it stands outside the
    // condition. The pop matches the two style pushes above.
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Key repeat is off, so only a fresh press counts. An active item, such as a value being
    // dragged, also blocks Escape from closing the window.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !typing &&
                        ImGui::GetActiveID() == 0;
    // Takes effect on the next call, which returns at the first check.
    if (close || escape) state.mic_modeler_open = false;
}

}  // namespace keld
