#include "keld/editor/toolkit/button_learn_popup.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/midi_map_edit.h"
#include "keld/editor/toolkit/menu_rows.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr float POINTER_OFFSET = 4.0f;
constexpr float SCREEN_MARGIN = 8.0f;
constexpr float ROW_HEIGHT = 24.0f;

constexpr std::string_view LEARN_HINT =
    "Then press a pad / key / button (or move a knob) on your MIDI controller: it will press this button";
constexpr std::string_view CLEAR_HINT = "Unlink the MIDI control that presses this button";
constexpr std::string_view MODULATE_HINT =
    "This button does something once (it is not a setting), so there is nothing for an LFO to move. Settings "
    "switches and knobs can be modulated.";

}  // namespace

void button_learn_popup(const Ui& ui, EditorState& state) {
    if (!state.learn_request) return;
    const LearnRequest& request = *state.learn_request;
    MidiLinks& links = midi_links(state);
    const auto learn_id = static_cast<std::int32_t>(request.learn_id);
    const bool armed = links.learn_target.load(std::memory_order_acquire) == learn_id;
    const std::optional<std::size_t> bound = midi_target_slot(links, learn_id);

    const std::array<MenuRow, 3> rows{{
        {armed ? "Cancel MIDI Learn" : "MIDI Learn", true, LEARN_HINT},
        {bound ? fmt::format("Clear MIDI ({})", midi_slot_name(*bound)) : "Clear MIDI", bound.has_value(),
         CLEAR_HINT},
        {"Modulate: not for this button", false, MODULATE_HINT},
    }};

    // Near the pointer, but never closer than 8 points to the screen's right and bottom edges.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const float x =
        std::max(0.0f, std::min(request.x + POINTER_OFFSET, screen.x - SCREEN_MARGIN - BUTTON_LEARN_POPUP_W));
    const float y =
        std::max(0.0f, std::min(request.y + POINTER_OFFSET, screen.y - SCREEN_MARGIN - BUTTON_LEARN_POPUP_H));
    const ControlRect popup{x, y, x + BUTTON_LEARN_POPUP_W, y + BUTTON_LEARN_POPUP_H};

    ImGui::SetNextWindowPos(ImVec2(popup.x0, popup.y0));
    ImGui::SetNextWindowSize(ImVec2(popup.width(), popup.height()));
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    bool close = false;
    std::string description;
    if (ImGui::Begin("##button learn", nullptr, FLAGS)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        // The halo reaches 2 points past the area, and the rows its padding.
        ImGui::PushClipRect(ImVec2(popup.x0 - 2, popup.y0 - 2), ImVec2(popup.x1 + 2, popup.y1 + 2), false);
        context_menu_frame(ui, popup, platform::ascii_upper(request.name));
        context_menu_action_row(ui, popup, learn_id, rows, ROW_HEIGHT, description, links, armed, bound,
                                close);
        ImGui::PopClipRect();
    }
    ImGui::End();
    if (!description.empty()) state.hint = std::move(description);

    const bool pressed_outside = state.frame_count > request.frame &&
                                 ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                                 !popup.contains(ImGui::GetIO().MousePos);
    if (close || pressed_outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        state.learn_request.reset();
}

}  // namespace keld
