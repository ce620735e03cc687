#include "keld/editor/frame/main_frame.h"

#include <imgui.h>

#include <cmath>

#include "keld/editor/panels/hold_bits.h"
#include "keld/editor/toolkit/palette.h"

namespace keld {

namespace {

constexpr std::uint8_t BACKGROUND_LINE_ALPHA = 10;

ImU32 im_color(Rgba c) noexcept {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

// A vertical gradient from Background top to Background bottom, with thin lines of Accent 2
// at y1 - 4 i^1.6.
void paint_background(ImDrawList& draw, ImVec2 p0, ImVec2 p1) {
    const Theme theme = current_palette();
    const ImU32 top = im_color(theme[BACKGROUND_TOP]), bottom = im_color(theme[BACKGROUND_BOTTOM]);
    draw.AddRectFilledMultiColor(p0, p1, top, top, bottom, bottom);
    const ImU32 line = im_color(with_alpha(theme[ACCENT_2], BACKGROUND_LINE_ALPHA));
    for (int i = 0; i < BACKGROUND_LINE_COUNT; ++i) {
        const float y = p1.y - 4.0f * std::pow(static_cast<float>(i), 1.6f);
        draw.AddLine(ImVec2(p0.x, y), ImVec2(p1.x, y), line, 1.0f);
    }
}

}  // namespace

void main_frame(HostSetter&, EditorState& state) {
    SharedState& shared = *state.shared;
    shared.editor_frame_count.fetch_add(1, std::memory_order_relaxed);
    ++state.frame_count;
    release_undrawn_holds(state);
    for (std::uint8_t k = 0; k < shared.copy_view.size(); ++k)
        shared.copy_view[k].store(state.copy_view && state.copy_view->slot == k ? 1 : 0,
                                  std::memory_order_relaxed);

    const ImVec2 p0 = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    paint_background(*ImGui::GetWindowDrawList(), p0, ImVec2(p0.x + size.x, p0.y + size.y));

    // The hint line starts empty each frame; a failure message stays a few seconds.
    state.hint.clear();
    state.midi_map_targets.clear();
    if (ImGui::GetTime() < state.failure_hint_until) state.hint = state.failure_hint;
}

}  // namespace keld
