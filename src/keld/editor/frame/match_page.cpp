#include "keld/editor/frame/match_page.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "keld/editor/assistant/match_page_model.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/beat_pocket_tab.h"
#include "keld/editor/frame/listen_page.h"
#include "keld/editor/frame/reference_match_panel.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, 3> TAB_TITLES{"LISTEN & SET", "REFERENCE MATCH", "BEAT POCKET"};
constexpr std::uint8_t LISTEN_TAB = 0, REFERENCE_TAB = 1;

}  // namespace

ControlRect match_body_rect(const ControlRect& rect) noexcept {
    return {rect.x0 + 18, rect.y0 + 52, rect.x1 - 18, rect.y1 - 18};
}

void match_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_raised_panel(painter, rect, theme[PANELS], 14);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "MATCH", {FontFamily::Proportional, 20.0f},
                   theme[TEXT]);
    if (button_at(ui, {rect.x1 - 100, rect.y0 + 10, rect.x1 - 14, rect.y0 + 38}, "CLOSE", false, Rgba{})
            .clicked) {
        match_close(state);
        return;
    }
    for (std::uint8_t i = 0; i < TAB_TITLES.size(); ++i) {
        const float x = rect.x0 + 110 + 150.0f * i;
        if (button_at(ui, {x, rect.y0 + 10, x + 144, rect.y0 + 38}, TAB_TITLES[i], i == state.match_tab,
                      theme[ACCENT_1])
                .clicked)
            match_select_tab(state, i);
    }
    const ControlRect body = match_body_rect(rect);
    switch (state.match_tab) {
        case LISTEN_TAB:
            listen_page(ui, setter, state, body);
            break;
        case REFERENCE_TAB:
            reference_match_panel(ui, setter, state, body);
            break;
        default:
            beat_pocket_tab(ui, setter, state, body);
            break;
    }
    // Capture progress, the sidechain status and the bands move without any pointer activity.
    request_repaint(state, std::chrono::milliseconds{0});
}

}  // namespace keld
