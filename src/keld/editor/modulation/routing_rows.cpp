/*
 * Draws the route list and lets the user edit it in place. routing_rows lays out the rows inside a
 * scroll area and hands each route to depth_bar, which changes the depth directly through the
 * span. Clicks on X and CURVE travel back through optionals instead, because acting on them would
 * alter the list while it is being walked; an optional with no click keeps what the caller put in
 * it.
 */
#include "keld/editor/modulation/routing_rows.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/scroll_area.h"

namespace keld {

namespace {

constexpr float ROW_GAP = 4.0f;
constexpr float BAR_LEFT = 520.0f;
constexpr float BAR_MIN_W = 110.0f;
constexpr float FINE_RATE =
    0.5f;  // Shift: half the bar's width is one unit of depth, a quarter of the plain rate
constexpr float DOUBLE_CLICK_DEPTH = 0.25f;
constexpr std::string_view BAR_HINT =
    "Depth: click or drag across the bar (center = 0) \u00b7 shift-drag = fine \u00b7 double-click = +25%";
constexpr std::string_view CURVE_HINT =
    "CURVE: shape how this source moves the knob (e.g. only when you sing loud, or the other way round)";

// The depth bar of one row: edits `depth` and draws it.
void depth_bar(const Ui& ui, const ControlRect& bar, std::size_t j, ModRoute& route, Rgba color,
               std::string& hint) {
    // The row index is part of the id, so bars in different rows do not share their press and drag
    // state.
    const ControlResponse r = control_response(
        combine_id(combine_id(area_id(), "rdepth"), static_cast<std::int32_t>(j)), bar, Sense::ClickAndDrag);
    const ImGuiIO& io = ImGui::GetIO();
    const float w = bar.width();
    // The release that ends a double-click sets nothing: the double-click's 25 % stands.
    const bool clicked = r.clicked && io.MouseClickedLastCount[ImGuiMouseButton_Left] < 2;
    // ImGui reports a huge negative position when there is no mouse, which would throw the depth
    // to -1; a bar without width would divide by zero.
    if ((r.dragged || clicked) && ImGui::IsMousePosValid() && w > 0) {
        // On a 200-point bar a pointer 150 points in gives 150 / 200 * 2 - 1 = 0.5. A shift-drag
        // instead adds to the present depth: moving 20 points gives 20 / 200 * 0.5 = 0.05, where a
        // plain drag would change it by 0.2.
        const float next = r.dragged && io.KeyShift ? route.depth + r.dx / w * FINE_RATE
                                                    : (io.MousePos.x - bar.x0) / w * 2.0f - 1.0f;
        route.depth = std::clamp(next, -1.0f, 1.0f);
    }
    // Placed after the pointer edit so that it wins when both happen in one frame, and before the
    // drawing so the bar shows the new depth at once.
    if (r.double_clicked) route.depth = DOUBLE_CLICK_DEPTH;
    const Theme theme = current_palette();
    mod_depth_bar(ui, bar, route.depth, true, color);
    ImGui::GetWindowDrawList()->AddLine(v2(bar.cx(), bar.y0 - 2), v2(bar.cx(), bar.y1 + 2),
                                        im_color(theme[TEXT_DIM]), 1.0f);
    // lround has no defined result for NaN or infinity, so such a depth reads "+0%". Halves round
    // away from zero: 0.125 shows as "+13%".
    const long d = std::isfinite(route.depth) ? std::lround(route.depth * 100.0f) : 0;
    painter_fit_text_owned(ui_painter(ui), bar.x1 + 10, bar.cy(), {0, 1}, fmt::format("{:+}%", d),
                           {FontFamily::Proportional, 11.5f}, theme[TEXT]);
    if (r.hovered) hint = BAR_HINT;
}

}  // namespace

void routing_rows(const Ui& ui, const ControlRect& list, float content_height, std::span<ModRoute> routes,
                  float row_height, const ControlRect& width, std::span<const std::string> target_names,
                  std::string& hint, std::optional<std::size_t>& remove,
                  std::optional<std::pair<std::string, std::uint8_t>>& curve) {
    // The floor of 1 keeps the content height positive when the caller passes zero.
    scroll_area_with_max_height(
        ui, list, std::max(content_height, 1.0f), [&](const Ui& u, const ControlRect& canvas) {
            const Theme theme = current_palette();
            const Painter painter = ui_painter(u);
            ImDrawList& dl = *ImGui::GetWindowDrawList();
            const float left = canvas.x0;
            const float right = left + width.width() - 14;
            for (std::size_t j = 0; j < routes.size(); ++j) {
                ModRoute& route = routes[j];
                // Rows are placed by index from the top of the canvas: at a height of 30, row 2
                // starts at 2 * (30 + 4) = 68.
                const float top = canvas.y0 + static_cast<float>(j) * (row_height + ROW_GAP);
                const float c = top + row_height / 2;
                dl.AddRectFilled(v2(left, top), v2(right, top + row_height), im_color(theme[SCREENS]), 6.0f);
                const Rgba color = mod_source_color(theme, route.src);
                dl.AddCircleFilled(v2(left + 16, c), 5.0f, im_color(color));
                painter_fit_text(painter, left + 30, c, {0, 1}, mod_source_name(route.src),
                                 {FontFamily::Proportional, 12.5f}, color);
                painter_fit_text(painter, left + 180, c, {0, 1}, "->", {FontFamily::Proportional, 12.0f},
                                 theme[TEXT_DIM]);
                // A name list shorter than the routes is the caller's slip: the raw id stands in.
                const std::string_view name =
                    j < target_names.size() ? std::string_view(target_names[j]) : route.target;
                draw_fit_text(painter, left + 210, c, {0, 1}, name, {FontFamily::Proportional, 12.5f},
                              theme[TEXT], 290);
                // The 700 is the 520 points left of the bar plus 180 for the percentage and the
                // two chips. A 900-point row gets a 200-point bar ending at 720, with CURVE
                // starting at 808. Below 810 points the bar stops shrinking at 110 and the space
                // after it narrows instead.
                const ControlRect bar{left + BAR_LEFT, c - 7,
                                      left + BAR_LEFT + std::max(right - left - 700, BAR_MIN_W), c + 7};
                depth_bar(u, bar, j, route, color, hint);
                if (mod_source_chip(u, {right - 30, c - 11, right - 6, c + 11}, "X", false, theme[HIGHLIGHT])
                        .clicked)
                    remove = j;
                // The chip is lit when the route already has a curve of its own.
                const ControlResponse cv = mod_source_chip(u, {right - 92, c - 11, right - 36, c + 11},
                                                           "CURVE", !route.curve.empty(), color);
                // Copies the target id, so the report stays valid if the caller later erases this
                // route.
                if (cv.clicked) curve = std::pair{route.target, route.src};
                if (cv.hovered) hint = CURVE_HINT;
            }
        });
}

}  // namespace keld
