/*
 * Draws a section's padlock and flips its lock on a click. The lock is the presence of the
 * section's title in the shared `locks` list, so nothing is kept here between frames. Each call
 * reads the list once, uses that answer for the picture, the hint and the direction of the change,
 * and opens the list for writing only when clicked.
 */
#include "keld/editor/presets/section_lock_toggle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld {

namespace {

constexpr float BODY_HALF_W = 7.0f, BODY_TOP = -2.0f, BODY_BOTTOM = 8.0f, BODY_RADIUS = 2.0f;
constexpr float SHACKLE_RADIUS = 4.5f, SHACKLE_WIDTH = 2.0f;
constexpr std::size_t SHACKLE_POINTS = 5;
// An open lock's shackle stands lifted and swung to the right.
constexpr float OPEN_DX = 4.0f, OPEN_DY = -2.0f;

// A list that cannot be read counts as unlocked.
bool is_locked(const EditorState& state, std::string_view title) {
    const auto locks = state.params->fields.locks.read();
    return locks && std::ranges::find(*locks, title) != locks->end();
}

void draw_padlock(ImDrawList& dl, float cx, float cy, bool locked, Rgba color) {
    const ImU32 c = im_color(color);
    dl.AddRectFilled(v2(cx - BODY_HALF_W, cy + BODY_TOP), v2(cx + BODY_HALF_W, cy + BODY_BOTTOM), c,
                     BODY_RADIUS);
    std::array<ImVec2, SHACKLE_POINTS> points{};
    // Five points make four straight pieces: point 0 is at (cx - 4.5, cy - 2), point 2 at the top
    // (cx, cy - 6.5), and point 4 at (cx + 4.5, cy - 2).
    for (std::size_t i = 0; i < SHACKLE_POINTS; ++i) {
        // The upper half circle: angles pi .. 2 pi, y growing downward.
        const float a = std::numbers::pi_v<float> *
                        (1.0f + static_cast<float>(i) / static_cast<float>(SHACKLE_POINTS - 1));
        float x = cx + SHACKLE_RADIUS * std::cos(a), y = cy + BODY_TOP + SHACKLE_RADIUS * std::sin(a);
        if (!locked) x += OPEN_DX, y += OPEN_DY;
        points[i] = v2(x, y);
    }
    dl.AddPolyline(points.data(), static_cast<int>(points.size()), c, ImDrawFlags_None, SHACKLE_WIDTH);
}

}  // namespace

std::string section_lock_hint(std::string_view title, bool locked) {
    return fmt::format(
        "{} lock: {} \u00b7 locked sections are not changed by presets, scenes, A/B, templates or "
        "Random",
        title, locked ? "ON" : "off");
}

void section_lock_toggle(const Ui& ui, EditorState& state, const ControlRect& rect, std::string_view title) {
    const bool locked = is_locked(state, title);
    // The title is part of the id, so the locks of different sections in one area stay separate
    // controls.
    const ImGuiID id = combine_id(combine_id(area_id(), "lock"), title);
    const ControlResponse r =
        learnable_control(ui, control_response(id, rect, Sense::Click), fmt::format("Lock {}", title));
    const Theme theme = current_palette();
    const Rgba color = locked ? theme[HIGHLIGHT] : theme[r.hovered ? TEXT : TEXT_DIM];
    draw_padlock(*ImGui::GetWindowDrawList(), rect.cx(), rect.cy(), locked, color);
    if (r.hovered) state.hint = section_lock_hint(title, locked);
    if (!r.clicked) return;
    // The read access ended inside is_locked, so the two are never held together here. If writing
    // is refused, the click changes nothing.
    auto locks = state.params->fields.locks.write();
    if (!locks) return;
    if (locked)
        std::erase(*locks, title);
    else
        locks->emplace_back(title);
}

}  // namespace keld
