/*
 * Each frame scene_page_bar lays its buttons out from the bar's rectangle, draws them through
 * button_at and acts at once on the responses, writing a hint on hover and changing EditorState or
 * calling a scene action on a click. What a button shows comes from state read before its own
 * click is handled, so a click changes the look from the next frame on. The templates popup is a
 * separate ImGui window submitted from inside the bar. Its open flag lives in the toolkit's
 * memory, not in EditorState, and its body only reports the picked row, which the bar then loads.
 */
#include "keld/editor/frame/scene_bar.h"

#include <array>
#include <chrono>

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr std::uint8_t BAR_FILL_ALPHA = 230;
constexpr float BAR_RADIUS = 8.0f;
constexpr float BUTTON_INSET = 3.0f;  // buttons span y0 + 3 .. y1 - 3
constexpr float POPUP_GAP = 4.0f;     // the TEMPLATES popup sits this far below the buttons
constexpr float DOT_RADIUS = 3.0f;    // a scene that holds a sound
constexpr float DOT_INSET = 6.0f;     // from the button's right and top edges
constexpr float POPUP_RADIUS = 10.0f;
constexpr float POPUP_OUTLINE = 1.5f;
constexpr float TEMPLATE_ROW_WIDTH = 248.0f, TEMPLATE_ROW_HEIGHT = 30.0f;
constexpr float TEMPLATE_COLUMN_STEP = 254.0f, TEMPLATE_ROW_STEP = 34.0f, TEMPLATE_MARGIN = 6.0f;
constexpr std::size_t TEMPLATE_ROWS_PER_COLUMN = 11;

// Indexed by scene number. If SCENE_COUNT grows, the missing entries are zero-initialised without
// a compile error, so extend this list together with it.
constexpr std::array<ThemeSlot, SCENE_COUNT> SCENE_COLORS{ACCENT_1, ACCENT_2, ACCENT_3, HIGHLIGHT};

// Left edge and width of a button measured from the bar's left (positive) or right (negative)
// edge.
struct Slot {
    float left, width;
};
// Scene buttons repeat every 70 points, which leaves 4 between buttons of SCENE_WIDTH: n = 2 spans
// 202 to 268.
constexpr float scene_left(std::size_t n) noexcept {
    return 62.0f + 70.0f * static_cast<float>(n);
}
constexpr float SCENE_WIDTH = 66.0f;
// Offsets are set by hand, so widening one button means shifting its neighbours: AUTO ends at 346
// + 62 = 408, 4 before CHAIN. MATCH ends at 678 and MIXER starts 184 from the right edge, so the
// two overlap on a bar narrower than 862.
constexpr Slot AUTO_SLOT{346, 62}, CHAIN_SLOT{412, 50}, TEMPLATES_SLOT{466, 76}, PERFORM_SLOT{546, 70},
    MATCH_SLOT{620, 58}, MIXER_SLOT{-184, 86}, HISTORY_SLOT{-92, 86};

ControlRect button_rect(const ControlRect& bar, Slot slot) {
    // The width runs rightwards for negative offsets too: on a bar ending at x1 = 1000, HISTORY
    // spans 908 to 994.
    const float left = slot.left >= 0 ? bar.x0 + slot.left : bar.x1 + slot.left;
    return {left, bar.y0 + BUTTON_INSET, left + slot.width, bar.y1 - BUTTON_INSET};
}

// Right, middle and extra buttons count as well, and only in the frame in which the press happens.
bool any_press_this_frame() {
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseClicked(b)) return true;
    return false;
}

// True while the pointer is over a window in front of the one being drawn (a popup or panel).
bool pointer_over_floating_panel() {
    // Null when the pointer is over no ImGui window, which counts as not floating. Root windows
    // are compared so that a child window of the bar's own window isn't taken for one in front.
    const ImGuiWindow* hovered = GImGui->HoveredWindow;
    return hovered != nullptr && hovered->RootWindow != ImGui::GetCurrentWindow()->RootWindow;
}

// The popup in front of everything, top-left at `at`, the size of its body.
std::optional<std::size_t> templates_popup_window(const Ui& ui, ImVec2 at, std::string& hint) {
    const Theme theme = current_palette();
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(ImVec2(SCENE_TEMPLATES_POPUP_WIDTH, SCENE_TEMPLATES_POPUP_HEIGHT));
    // ImGui's own background, border and padding are switched off, so that only the rounded panel
    // drawn below is visible, without square corners behind it.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    std::optional<std::size_t> picked;
    if (ImGui::Begin("##scene templates", nullptr, FLAGS)) {
        // Repeated every frame, because the popup appears without taking focus and a click on the
        // window behind could otherwise bring that one in front of it.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        const ImVec2 p = ImGui::GetWindowPos();
        const ImVec2 q(p.x + SCENE_TEMPLATES_POPUP_WIDTH, p.y + SCENE_TEMPLATES_POPUP_HEIGHT);
        dl.AddRectFilled(p, q, im_color(theme[PANELS]), POPUP_RADIUS);
        dl.AddRect(p, q, im_color(theme[ACCENT_3]), POPUP_RADIUS, 0, POPUP_OUTLINE);
        picked = scene_templates_menu(ui, hint);
    }
    // ImGui needs End after every Begin, even one that returned false. The pops below must match
    // the two style variables and one colour pushed above.
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    return picked;
}

}  // namespace

ControlRect scene_template_rect(float x, float y, std::size_t t) noexcept {
    // Templates fill the first column downwards, then the second: t = 12 is column 12 / 11 = 1 and
    // row 12 % 11 = 1, so its corner is (x + 260, y + 40).
    const float x0 =
        x + TEMPLATE_MARGIN + TEMPLATE_COLUMN_STEP * static_cast<float>(t / TEMPLATE_ROWS_PER_COLUMN);
    const float y0 =
        y + TEMPLATE_MARGIN + TEMPLATE_ROW_STEP * static_cast<float>(t % TEMPLATE_ROWS_PER_COLUMN);
    return {x0, y0, x0 + TEMPLATE_ROW_WIDTH, y0 + TEMPLATE_ROW_HEIGHT};
}

std::optional<std::size_t> scene_templates_menu(const Ui& ui, std::string& hint) {
    // Rows are placed from the window's corner, not from ImGui's layout cursor, so they line up
    // with the panel drawn from the same point.
    const ImVec2 origin = ImGui::GetWindowPos();
    const Rgba accent = current_palette()[ACCENT_3];
    std::optional<std::size_t> picked;
    const std::span<const SceneTemplate> rows = scene_templates();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlResponse r =
            button_at(ui, scene_template_rect(origin.x, origin.y, i), rows[i].name, false, accent);
        if (r.hovered) hint = templates_row_hint(rows[i]);
        if (r.clicked) picked = i;
    }
    return picked;
}

void scene_page_bar(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1),
                                              im_color(with_alpha(theme[PANELS], BAR_FILL_ALPHA)),
                                              BAR_RADIUS);

    // Scenes: which hold a sound is read once, before any click can change it.
    const std::array<bool, SCENE_COUNT> stored = stored_scenes(state);
    const std::size_t active = active_scene(state);
    for (std::size_t n = 0; n < SCENE_COUNT; ++n) {
        const ControlRect b = button_rect(rect, {scene_left(n), SCENE_WIDTH});
        const Rgba color = theme[SCENE_COLORS[n]];
        const ControlResponse r = button_at(ui, b, SCENE_NAMES[n], n == active, color);
        // Drawn after the button, so that the dot lies on top of it.
        if (stored[n])
            ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(b.x1 - DOT_INSET, b.y0 + DOT_INSET),
                                                        DOT_RADIUS, im_color(color), 12);
        if (r.hovered) state.hint = scene_hint(n);
        if (r.clicked) scene_click(state, setter, n);
    }

    const bool automation = switch_on(state, "scn_on");
    const ControlResponse autob = button_at(ui, button_rect(rect, AUTO_SLOT),
                                            automation ? "AUTO ON" : "AUTO OFF", automation, theme[ACCENT_1]);
    if (autob.hovered) state.hint = AUTO_HINT;
    if (autob.clicked) toggle_scene_automation(state, setter);

    const bool chained = switch_on(state, "scnchain");
    const ControlResponse chain =
        button_at(ui, button_rect(rect, CHAIN_SLOT), "CHAIN", chained, theme[ACCENT_2]);
    if (chain.hovered) state.hint = scene_chain_hint(chained);
    if (chain.clicked) toggle_scene_chain(state, setter);

    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID open_key = combine_id(area_id(), "templates");
    // The local keeps this frame's value while a click changes only the stored flag. The popup
    // therefore opens on the next frame, and the click that opens it is never tested as a press
    // outside.
    const bool templates_open = memory.GetBool(open_key, false);
    const ControlRect templates_rect = button_rect(rect, TEMPLATES_SLOT);
    const ControlResponse templates =
        button_at(ui, templates_rect, "TEMPLATES", templates_open, theme[ACCENT_3]);

    const bool back = state.back_to_perform;
    const bool lit = back && perform_blink_on(ImGui::GetTime());
    const ControlResponse perform = button_at(ui, button_rect(rect, PERFORM_SLOT),
                                              back ? "\u25C0 PERFORM" : "PERFORM", lit, theme[HIGHLIGHT]);
    if (perform.hovered) state.hint = perform_hint(back);
    // The blink depends on the clock, so frames must keep coming while it runs, even without any
    // input.
    if (back) request_repaint(state, std::chrono::milliseconds{0});

    const ControlResponse match =
        button_at(ui, button_rect(rect, MATCH_SLOT), "MATCH", false, theme[ACCENT_1]);
    if (match.hovered) state.hint = MATCH_HINT;
    if (match.clicked) state.match_open = true;

    if (perform.clicked) {
        state.perform_open = true;
        // Opening the page uses up the way back, which also ends the blinking and the repaint
        // requests.
        state.back_to_perform = false;
    }

    if (templates.hovered) state.hint = TEMPLATES_HINT;
    if (templates.clicked) memory.SetBool(open_key, !templates_open);
    if (templates_open) {
        const ImVec2 at(templates_rect.x0, templates_rect.y1 + POPUP_GAP);
        // The popup gets the hint after the TEMPLATES button has written its own, so a hovered
        // row's text wins.
        if (const auto row = templates_popup_window(ui, at, state.hint)) {
            load_scene_template(state, setter, *row);
            memory.SetBool(open_key, false);
        } else if (any_press_this_frame() && !templates.clicked && !pointer_over_floating_panel()) {
            // A press on the popup between its rows keeps it open, since that window counts as
            // floating. A press elsewhere in the bar's window, or over no window at all, closes
            // it.
            memory.SetBool(open_key, false);
        }
    }

    const ControlResponse mixer =
        button_at(ui, button_rect(rect, MIXER_SLOT), "MIXER", false, theme[ACCENT_2]);
    if (mixer.hovered) state.hint = MIXER_HINT;
    if (mixer.clicked) state.mixer_open = true;

    const ControlResponse history =
        button_at(ui, button_rect(rect, HISTORY_SLOT), "HISTORY", false, theme[ACCENT_1]);
    if (history.hovered) state.hint = HISTORY_HINT;
    if (history.clicked) state.history_open = true;
}

}  // namespace keld
