/*
 * Draws a bar along the bottom of the editor while a macro waits to be linked and its page is
 * closed. macro_assign_overlay runs the frame: it handles Escape, looks up the macro's caption,
 * opens a borderless window and has macro_linking_bar paint it and report a CANCEL click. Either
 * exit goes through stop_linking, so linking_macro and macros_open change together. The link
 * itself is not made here.
 */
#include "keld/editor/modulation/macro_linking_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/macro_linking.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

// Setting macros_open also silences the overlay, which returns at once while the page is open.
void stop_linking(EditorState& state) {
    state.linking_macro.reset();
    state.macros_open = true;
}

}  // namespace

bool macro_linking_bar(const Ui& ui, EditorState& state, const ControlRect& rect, std::size_t index,
                       std::string_view name) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const auto t = static_cast<float>(ImGui::GetTime());
    dl.AddRectFilled(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(theme[PANELS]), 9.0f);
    dl.AddRect(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1), im_color(macro_palette_color(theme, index)), 9.0f,
               0, std::abs(std::sin(5.0f * t)) + 1.5f);
    painter_fit_text_owned(painter, rect.x0 + 14, rect.cy(), {0, 1},
                           fmt::format("LINKING TO {}: move the knob you want this macro to control", name),
                           {FontFamily::Proportional, 12.5f}, theme[TEXT]);
    // The pulse is computed from the clock, so it needs a new frame even with no input.
    request_repaint(state, std::chrono::milliseconds{0});
    return themed_button(ui, combine_id(area_id(), "maccancel"),
                         {rect.x1 - 100, rect.y0 + 5, rect.x1 - 8, rect.y1 - 5}, "CANCEL", false, Rgba{})
        .clicked;
}

void macro_assign_overlay(const Ui& ui, EditorState& state, const ControlRect& window) {
    if (!state.linking_macro || state.macros_open) return;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        stop_linking(state);
        return;
    }
    const std::size_t index = *state.linking_macro;
    std::string name;
    {
        // The block ends the list access before the window is drawn; a failed read passes null to
        // macro_caption.
        const auto list = instance_fields(state).macros.read();
        name = macro_caption(list ? &*list : nullptr, index);
    }
    const ControlRect bar{window.x0 + 20, window.y1 - 46, window.x1 - 20, window.y1 - 8};
    ImGui::SetNextWindowPos(v2(bar.x0, bar.y0));
    ImGui::SetNextWindowSize(v2(bar.width(), bar.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
    const bool shown = ImGui::Begin("##macro linking", nullptr, FLAGS);
    ImGui::PopStyleVar();
    bool cancel = false;
    if (shown) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        cancel = macro_linking_bar(ui, state, bar, index, name);
    }
    // ImGui requires End after Begin even when Begin returned false, so this stays outside the
    // test.
    ImGui::End();
    if (cancel) stop_linking(state);
}

}  // namespace keld
