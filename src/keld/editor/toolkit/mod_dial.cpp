/*
 * Shows and edits modulation on top of controls that are already drawn. A knob needs two calls in
 * a frame: mod_dial_handle looks up the routes and claims the handle's pointer input before the
 * knob does, and its ModDial then goes to knob_mod_dial, which applies that input, reads the
 * routes again and paints. mod_badge does lookup, input and painting in one call for other
 * controls. Both paths identify a parameter by its id in the editor's list and share EditorState
 * for the routes, the selected source and the hint line.
 */
#include "keld/editor/toolkit/mod_dial.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/param_menu.h"

namespace keld {

namespace {

// Screen y grows downwards, so 0.75 pi is the lower left. Value 0.5 lands on 1.5 pi, straight up,
// and value 1 on 2.25 pi, the lower right.
constexpr float SWEEP_START = 0.75f * std::numbers::pi_v<float>;  // angle of value 0
constexpr float SWEEP = 1.5f * std::numbers::pi_v<float>;         // 270 degrees through the top
constexpr float HANDLE_TOP = -0.5f * std::numbers::pi_v<float>;
// Less than a full turn, so that depth +1 and depth -1 end at different angles and can be told
// apart.
constexpr float HANDLE_SWEEP = 1.6f * std::numbers::pi_v<float>;  // depth 1 covers 288 degrees
// Going from depth 0 to 1 takes about 167 points of drag, or about 667 with Shift.
constexpr float DRAG_PER_POINT = 0.006f;
constexpr float FINE_DRAG_PER_POINT = 0.0015f;
constexpr float ALT_CLICK_DEPTH = 0.25f;
constexpr float HANDLE_ARC_MIN_DEPTH = 0.004f;
constexpr std::uint8_t RING_ALPHA = 220;
constexpr std::uint8_t NOW_HALO_ALPHA = 80;
constexpr std::chrono::milliseconds NEXT_FRAME{0};

float sweep_angle(float v) noexcept {
    return SWEEP_START + v * SWEEP;
}

// Gives a copy of the id, so the caller may keep it while the list changes.
std::optional<std::string> listed_id(const EditorState& state, const ParamRef& param) {
    const auto position = param_list_position(state, param);
    if (!position) return std::nullopt;
    return state.param_list.entries[*position].id;
}

void polyline_arc(ImDrawList& dl, float a0, float a1, float x, float y, float radius, Rgba color,
                  float width) {
    static std::vector<ImVec2> points;  // the editor thread's, reused by every arc
    // Clearing keeps the capacity, so later arcs rarely allocate. AddPolyline turns the points
    // into vertices at once, which lets the next arc overwrite them.
    points.clear();
    knob_arc_points(a0, a1, knob_arc_segments(a0, a1, radius), x, y, radius, points);
    dl.AddPolyline(points.data(), static_cast<int>(points.size()), im_color(color), ImDrawFlags_None, width);
}

// A source without a route reads as depth 0, so callers need no separate check.
float depth_of(std::span<const TargetRoute> routes, std::uint8_t src) noexcept {
    const auto it = std::ranges::find(routes, src, &TargetRoute::src);
    return it == routes.end() ? 0.0f : it->depth;
}

// "{name} {value} · {routes} · now {now} · right-click for the menu".
std::string control_text(const EditorState& state, const ParamRef& param, std::string_view id) {
    // The first value is the user's own setting, the second the modulated one.
    const fw::Param& p = *param.param;
    return fmt::format("{} {} \u00b7 {} \u00b7 now {} \u00b7 right-click for the menu", p.name(),
                       value_text(param, p.unmodulated_normalized(), true),
                       knob_routes_text(state, id).value_or(""), value_text(param, p.normalized(), true));
}

// The handle's input: a drag sets the depth, a double-click opens the source, an Alt-click sets
// 25 %, a click moves to the next route.
void handle_input(EditorState& state, ModDial& dial, std::uint8_t c, float u) {
    const ControlResponse& h = dial.handle;
    const ImGuiIO& io = ImGui::GetIO();
    // The gestures are tested in order and each branch returns, so one frame applies at most one
    // of them.
    if (h.dragged) {
        const float k = io.KeyShift ? FINE_DRAG_PER_POINT : DRAG_PER_POINT;
        // Right and up both raise the depth, hence the minus before dy. From u = 0.2 with dx = 10
        // and dy = -5 the result is 0.2 + 0.006 x 15 = 0.29; with Shift it is 0.2225.
        set_route_depth(state, dial.id, c, std::clamp(u + k * (h.dx - h.dy), -1.0f, 1.0f));
        return;
    }
    if (h.double_clicked) {
        open_mod_source_settings(state, c);
        return;
    }
    // The release that ends a double-click is no further click.
    if (!h.clicked || io.MouseClickedLastCount[ImGuiMouseButton_Left] >= 2) return;
    if (io.KeyAlt) {
        set_route_depth(state, dial.id, c, ALT_CLICK_DEPTH);
        return;
    }
    if (dial.routes.size() < 2) return;
    const auto it = std::ranges::find(dial.routes, c, &TargetRoute::src);
    // Wraps after the last route: with three routes, position 2 leads to (2 + 1) % 3 = 0. A source
    // that is not among the routes continues at position 1, which exists because there are at
    // least two.
    const std::size_t next =
        it == dial.routes.end() ? 1 : (it - dial.routes.begin() + 1) % dial.routes.size();
    // Stored as a source, not a position, so the choice survives a change in the order of the
    // routes.
    state.dial_selected_source[dial.id] = dial.routes[next].src;
}

}  // namespace

std::optional<ModDial> mod_dial_handle(EditorState& state, const ParamRef& param, const ControlRect& knob,
                                       float scale) {
    auto id = listed_id(state, param);
    if (!id) return std::nullopt;
    std::vector<TargetRoute> routes = routes_for_target(state, *id);
    // Leaving here means an unmodulated knob gets no handle area that could take its clicks.
    if (routes.empty()) return std::nullopt;
    // The radius is 7.5 at scale 1 and stops shrinking at 6.375, below scale 0.85. knob_mod_dial
    // computes the same radius and centre again; change both together, or the painted handle
    // leaves its hit area.
    const float h = std::max(scale, 0.85f) * 7.5f;
    const float hx = knob.x1 - h - 1, hy = knob.y0 + h + 1;
    // Two points larger than the circle on every side, to make the small handle easier to hit.
    const ControlRect square{hx - h - 2, hy - h - 2, hx + h + 2, hy + h + 2};
    // Built from the parameter id rather than the position, and before the return below moves the
    // id away.
    const ImGuiID hid = combine_id(combine_id(area_id(), "moddial"), *id);
    return ModDial{std::move(*id), std::move(routes), control_response(hid, square, Sense::ClickAndDrag)};
}

void knob_mod_dial(const Ui& ui, EditorState& state, const ParamRef& param, ModDial& dial,
                   const ControlRect& knob, float cx, float cy, float r, float scale, bool hovered) {
    const float s = scale, m = std::max(s, 0.8f);
    std::optional<std::uint8_t> selected = dial_source(state, dial.id, dial.routes);
    // Without a selected source this falls back to 0, whose depth reads as 0 when no route has it.
    std::uint8_t c = selected.value_or(0);
    handle_input(state, dial, c, depth_of(dial.routes, c));
    // What the input changed shows in this frame.
    dial.routes = routes_for_target(state, dial.id);
    // Stands before the clip rectangle is pushed, so leaving here keeps the clip stack balanced.
    if (dial.routes.empty()) return;
    c = dial_source(state, dial.id, dial.routes).value_or(0);
    const float u = depth_of(dial.routes, c);
    const std::vector<ModRoute> full = full_routes_for_target(state, dial.id);

    const fw::Param& p = *param.param;
    const float base = p.unmodulated_normalized(), now = p.normalized();
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Lets the rings reach 8 points past the knob's rectangle, but still within the window's own
    // clipping.
    dl.PushClipRect(v2(knob.x0 - 8, knob.y0 - 8), v2(knob.x1 + 8, knob.y1 + 8), true);
    const auto spans = dial_ring_spans(base, dial.routes, full);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        // A skipped span still uses up its k, so the other rings keep their radius and their
        // route's colour. The same k indexes dial.routes, so there must be no more spans than
        // routes.
        if (!spans[k]) continue;
        const auto [a, b] = *spans[k];
        // With r = 20 and scale 1 the radii are 32, 35.5 and 39; a stroke of 2.4 leaves 1.1 points
        // between neighbours.
        polyline_arc(dl, sweep_angle(a), sweep_angle(b), cx, cy,
                     r + (12.0f + 3.5f * static_cast<float>(k)) * s,
                     with_alpha(mod_source_color(theme, dial.routes[k].src), RING_ALPHA), 2.4f * m);
    }
    // Uses the same angle mapping as the rings, so the dot lines up with their spans. At r + 7 s
    // it runs inside the innermost ring.
    const float an = sweep_angle(now), rn = r + 7.0f * s;
    const ImVec2 dot(cx + rn * std::cos(an), cy + rn * std::sin(an));
    dl.AddCircleFilled(dot, 4.2f * m,
                       im_color(with_alpha(mod_source_color(theme, dial.routes[0].src), NOW_HALO_ALPHA)));
    dl.AddCircleFilled(dot, 2.6f * m, im_color(Rgba{255, 255, 255, 255}));
    // The modulated value moves without any input, so the dot would stand still between frames if
    // none were asked for.
    request_repaint(state, NEXT_FRAME);

    const float h = std::max(s, 0.85f) * 7.5f;
    const ImVec2 hc(knob.x1 - h - 1, knob.y0 + h + 1);
    const Rgba color = mod_source_color(theme, c);
    // During a drag the pointer may leave the square, so hover alone would drop the highlight and
    // the tag.
    const bool active = dial.handle.hovered || dial.handle.dragged;
    dl.AddCircleFilled(hc, h, im_color(theme[active ? HOVER_BRIGHT : KNOB_CENTER]));
    dl.AddCircle(hc, h, im_color(color), 0, 1.2f);
    // Positive depth turns clockwise from the top: 0.5 adds 144 degrees, and -0.5 goes as far the
    // other way.
    const float tip = HANDLE_TOP + HANDLE_SWEEP * std::clamp(u, -1.0f, 1.0f);
    if (std::abs(u) > HANDLE_ARC_MIN_DEPTH)
        polyline_arc(dl, HANDLE_TOP, tip, hc.x, hc.y, h - 2.2f, color, 2.2f);
    dl.AddLine(hc, v2(hc.x + (h - 2) * std::cos(tip), hc.y + (h - 2) * std::sin(tip)), im_color(theme[TEXT]),
               1.4f);
    dl.PopClipRect();

    if (active) {
        // lround has no defined result for NaN or infinity, so these show as 0.
        const long d = std::isfinite(u) ? std::lround(u * 100.0f) : 0;
        state.hint = fmt::format(
            "{} {} \u00b7 {}: depth {:+}% \u00b7 drag to change (shift = fine) \u00b7 double-click = open "
            "this "
            "source \u00b7 alt-click = +25%{} \u00b7 right-click the knob for more",
            p.name(), value_text(param, base, true), mod_source_name(c), d,
            dial.routes.size() >= 2 ? " \u00b7 click = next source" : "");
        // The tag left of the handle, above everything else of the editor.
        const std::string tag = route_tag(c, u);
        const FitFont font{FontFamily::Proportional, 10.0f};
        const Painter painter = ui_painter(ui);
        const TextSize size = painter.measure.measure(tag, font);
        ImDrawList& top = *ImGui::GetForegroundDrawList();
        // The box is 8 points wider than the text, which starts 4 points in and so has equal
        // margins.
        const ImVec2 b0(hc.x - 10 - size.w, hc.y - 6), b1(hc.x - 2, hc.y - 2 + size.h);
        top.AddRectFilled(b0, b1, im_color(theme[PANELS_RAISED]), 4.0f);
        top.AddRect(b0, b1, im_color(color), 4.0f, 0, 1.0f);
        // A copy is redirected to the foreground list, so the text lands above the box just drawn
        // there and escapes the window's clipping.
        Painter over = painter;
        over.draw_list = &top;
        painter_fit_text(over, b0.x + 4, b0.y + 2, {0, 0}, tag, font, theme[TEXT]);
    } else if (hovered) {
        state.hint = control_text(state, param, dial.id);
    }
}

void mod_badge(const Ui& /*ui*/, EditorState& state, const ParamRef& param, const ControlRect& rect,
               bool hovered) {
    const auto id = listed_id(state, param);
    if (!id) return;
    const std::vector<TargetRoute> routes = routes_for_target(state, *id);
    if (routes.empty()) return;
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The dots sit on the control's own corner: they read the pointer themselves rather than
    // compete with the control for it.
    const bool over_window = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    std::optional<std::size_t> dot_hovered;
    // Dots run leftwards from the corner: with x1 = 100 they sit at 94, 87 and 80. Their regions
    // are 7 points wide, the same as the step, so they meet without a gap.
    for (std::size_t i = 0; i < std::min(routes.size(), DIAL_RINGS); ++i) {
        const ImVec2 c(rect.x1 - 6 - 7 * static_cast<float>(i), rect.y0 + 6);
        const ControlRect region{c.x - 3.5f, c.y - 4.5f, c.x + 3.5f, c.y + 4.5f};
        const bool over = over_window && ImGui::IsMousePosValid() && region.contains(pointer);
        dl.AddCircleFilled(c, hovered ? 4.0f : 3.0f, im_color(mod_source_color(theme, routes[i].src)));
        if (!over) continue;
        dot_hovered = i;
        state.hint = fmt::format("{} moves this \u00b7 double-click to open its settings",
                                 mod_source_name(routes[i].src));
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            open_mod_source_settings(state, routes[i].src);
    }
    request_repaint(state, NEXT_FRAME);
    // Skipped over a dot, because the loop has already written that dot's own hint.
    if (hovered && !dot_hovered) state.hint = control_text(state, param, *id);
}

}  // namespace keld
