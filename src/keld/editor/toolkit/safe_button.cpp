#include "keld/editor/toolkit/safe_button.h"

#include <cmath>
#include <string>

#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr float OUTLINE_GROW = 1.0f;
constexpr float OUTLINE_ROUNDING = 8.0f;
// |sin(5 t)|: a pulse between 1 and 2 points, one beat every pi / 5 s (about 0.63 s).
constexpr double PULSE_RATE = 5.0;

}  // namespace

void safe_button(const Ui& ui, EditorState& state, std::atomic<std::uint8_t>& safe, const ControlRect& rect) {
    const bool on = safe.load(std::memory_order_relaxed) != 0;
    const Theme theme = current_palette();
    const ControlResponse r = button_at(ui, rect, "SAFE", on, theme[HIGHLIGHT]);

    if (on) {
        const float width = 1.0f + static_cast<float>(std::fabs(std::sin(PULSE_RATE * ImGui::GetTime())));
        ImGui::GetWindowDrawList()->AddRect(ImVec2(rect.x0 - OUTLINE_GROW, rect.y0 - OUTLINE_GROW),
                                            ImVec2(rect.x1 + OUTLINE_GROW, rect.y1 + OUTLINE_GROW),
                                            im_color(theme[HIGHLIGHT]), OUTLINE_ROUNDING, 0, width);
        request_repaint(state, std::chrono::milliseconds{0});
    }
    if (r.hovered)
        state.hint =
            on ? "SAFE is ON: copies, parallel stages and section options are bypassed. Click to bring "
                 "them back."
               : "SAFE (panic): if something goes wrong on stage, one click bypasses every copy, "
                 "parallel stage and section option at once";
    if (r.clicked) {
        safe.store(on ? 0 : 1, std::memory_order_relaxed);
        state.assist_log.push_back(AssistLine{false, std::string{on ? SAFE_OFF_TOAST : SAFE_ON_TOAST}});
    }
}

}  // namespace keld
