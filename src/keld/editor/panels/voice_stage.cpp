/*
 * Shows the voices as draggable dots around a head seen from above, and turns pointer actions on
 * them into parameter changes. place_stage_voice fills a voice's coordinates from live motion or
 * from its parameters, voice_stage_field draws the dots and returns at most one gesture per call,
 * and apply_stage_gesture writes that gesture. The field itself sets no parameter. Drawing and
 * dragging share one StageGeometry, so a change to the mapping in to_screen or dot_raise needs the
 * same change in the drag's inverse. A drag spans several calls, and its start and stop must both
 * reach apply_stage_gesture, which opens and closes the host gestures on them.
 */
#include "keld/editor/panels/voice_stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/vec2.h"

namespace keld {

namespace {

// Margins between the area and the field; the L, R and BEHIND labels are drawn in them, outside
// the field's edges.
constexpr float INSET_SIDE = 28.0f, INSET_TOP = 58.0f, INSET_BOTTOM = 30.0f;
// Keeps both scales above zero however small the area is; the drag code divides by them.
constexpr float MIN_HALF = 16.0f;
constexpr float WIDE_RATIO = 1.8f;  // shape Off: at most this much wider than tall
// Below 1, so that a voice at -1 or 1 stays inside the field's edge.
constexpr float VOICE_SCALE_X_OFF = 0.9f, VOICE_SCALE = 0.86f;
constexpr float RAISE_PER_HEIGHT = 0.3f;  // of scale_y: how far a voice at z = 1 rises
constexpr float HEAD_RADIUS = 15.0f;
// Half the side of the square hit target. It equals the largest dot radius, 9 + 6, so a small dot
// is as easy to grab as a big one.
constexpr float HIT_HALF = 15.0f;
constexpr float SHOWN_HEIGHT = 0.02f;  // |z| above this casts a shadow
constexpr FitFont LABEL_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont DOT_FONT{FontFamily::Proportional, 9.0f};
constexpr FitFont NOTE_FONT{FontFamily::Proportional, 9.0f};

// Stage y grows towards the front while screen y grows downwards, hence the minus sign.
ImVec2 to_screen(const StageGeometry& g, float x, float y) {
    return v2(g.cx + x * g.scale_x, g.cy - y * g.scale_y);
}

// Pixels a dot is lifted above its floor point, negative for a voice below it. With scale_y 100, z
// = 0.5 gives 15. With the shape off height is not shown, so the lift is 0.
float dot_raise(const StageGeometry& g, std::uint64_t shape, float z) {
    return shape == STAGE_OFF ? 0.0f : std::clamp(z, -1.0f, 1.0f) * g.scale_y * RAISE_PER_HEIGHT;
}

// The angle grows with y pointing down, so the points run clockwise on screen, the order ImGui's
// anti-aliased convex fill expects.
void filled_ellipse(ImDrawList& dl, ImVec2 c, float rx, float ry, ImU32 colour) {
    constexpr int SEGMENTS = 20;
    std::array<ImVec2, SEGMENTS> points{};
    for (int i = 0; i < SEGMENTS; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SEGMENTS;
        points[static_cast<std::size_t>(i)] = v2(c.x + rx * std::cos(a), c.y + ry * std::sin(a));
    }
    dl.AddConvexPolyFilled(points.data(), SEGMENTS, colour);
}

// The draw list paints in call order: background, grid, room outline, labels, then the head. The
// caller draws the dots afterwards, so they lie on top.
void draw_field(const Painter& painter, const ControlRect& area, const StageGeometry& g, std::uint64_t shape,
                std::string_view centre_label, const Theme& theme) {
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(area.x0, area.y0), v2(area.x1, area.y1), im_color(theme[SCREENS]), 10.0f);
    const ControlRect f{g.cx - g.half_w, g.cy - g.half_h, g.cx + g.half_w, g.cy + g.half_h};
    dl.AddRectFilled(v2(f.x0, f.y0), v2(f.x1, f.y1), im_color(with_alpha(theme[PANELS], 70)));
    // The lines use the voices' scale, not the field's half size, so they mark where stage values
    // of -1, -0.5, 0, 0.5 and 1 fall. The two centre lines are stronger.
    for (const float k : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
        const ImU32 line = im_color(with_alpha(theme[EDGES], k == 0.0f ? 140 : 55));
        const float x = g.cx + k * g.scale_x, y = g.cy + k * g.scale_y;
        dl.AddLine(v2(x, f.y0), v2(x, f.y1), line, 1.0f);
        dl.AddLine(v2(f.x0, y), v2(f.x1, y), line, 1.0f);
    }
    dl.AddRect(v2(f.x0, f.y0), v2(f.x1, f.y1), im_color(with_alpha(theme[EDGES], 120)), 4.0f, 0, 1.0f);

    const std::span<const StagePoint> outline = stage_outline_points(shape);
    // Fewer than three points make no polygon, so such a shape gets no walls.
    if (outline.size() >= 3) {
        std::array<ImVec2, StagePointList::CAPACITY> points{};
        const std::size_t n = std::min(outline.size(), points.size());
        for (std::size_t i = 0; i < n; ++i) points[i] = to_screen(g, outline[i].x, outline[i].y);
        // The star is not convex: a convex fill would paint over its notches.
        if (shape != STAGE_STAR)
            dl.AddConvexPolyFilled(points.data(), static_cast<int>(n),
                                   im_color(with_alpha(theme[ACCENT_1], 14)));
        dl.AddPolyline(points.data(), static_cast<int>(n), im_color(with_alpha(theme[ACCENT_1], 200)),
                       ImDrawFlags_Closed, 2.0f);
    } else if (shape == STAGE_OPEN_SPACE) {
        painter_fit_text(painter, f.x1 - 6.0f, f.y0 + 10.0f, {2, 1}, "OPEN SPACE: no walls", NOTE_FONT,
                         theme[TEXT_DIM]);
    }

    if (shape == STAGE_OFF)
        painter_fit_text(painter, g.cx, f.y0 - 2.0f, {1, 2}, "FRONT", LABEL_FONT, theme[TEXT_DIM]);
    else
        painter_fit_text(painter, g.cx, f.y0 + 2.0f, {1, 0}, "FRONT", LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, g.cx, f.y1 + 1.0f, {1, 0}, "BEHIND", LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, f.x0 - 6.0f, g.cy, {2, 1}, "L", LABEL_FONT, theme[TEXT_DIM]);
    painter_fit_text(painter, f.x1 + 6.0f, g.cy, {0, 1}, "R", LABEL_FONT, theme[TEXT_DIM]);

    const ImVec2 head = v2(g.cx, g.cy);
    dl.AddCircleFilled(head, HEAD_RADIUS, im_color(theme[KNOB]));
    dl.AddCircle(head, HEAD_RADIUS, im_color(theme[TEXT]), 0, 2.0f);
    // The nose points up the screen, towards FRONT.
    dl.AddTriangleFilled(v2(g.cx - 4.0f, g.cy - 15.0f), v2(g.cx + 4.0f, g.cy - 15.0f), v2(g.cx, g.cy - 21.0f),
                         im_color(theme[TEXT]));
    painter_fit_text(painter, g.cx, g.cy, {1, 1}, centre_label, LABEL_FONT, theme[TEXT]);
}

void draw_dot(const Painter& painter, std::uint64_t shape, const StageVoice& v, bool selected, ImVec2 floor,
              ImVec2 dot, const Theme& theme) {
    ImDrawList& dl = *painter.draw_list;
    // Radius 9 to 15: a size of 0.5 gives 12, and sizes outside 0 to 1 are clamped.
    const float r = 9.0f + 6.0f * std::clamp(v.size, 0.0f, 1.0f);
    // A raised or lowered voice is ambiguous from above, so a shadow marks its floor point and a
    // thin line ties it to the dot. Both come first so that the dot covers the line's end.
    if (shape != STAGE_OFF && std::abs(v.z) > SHOWN_HEIGHT) {
        filled_ellipse(dl, floor, 0.9f * r, 0.35f * r, IM_COL32(0, 0, 0, 120));
        dl.AddLine(floor, dot, im_color(with_alpha(v.colour, 140)), 1.0f);
    }
    // A voice that is off is drawn hollow, in the panel colour with a dim edge. The selection halo
    // takes the edge colour, so it is dim too.
    const Rgba fill = v.on ? v.colour : theme[PANELS];
    const Rgba edge = v.on ? v.colour : theme[TEXT_DIM];
    if (selected) dl.AddCircleFilled(dot, r + 5.0f, im_color(with_alpha(edge, 50)));
    dl.AddCircleFilled(dot, r, im_color(fill));
    if (selected)
        dl.AddCircle(dot, r, im_color(theme[TEXT]), 0, 2.5f);
    else
        dl.AddCircle(dot, r, im_color(edge), 0, 1.0f);
    painter_fit_text(painter, dot.x, dot.y, {1, 1}, v.label, DOT_FONT,
                     v.on ? theme[SCREENS] : theme[TEXT_DIM]);
}

}  // namespace

// Fits the field into the area. A 400 x 300 area leaves 344 x 212 inside the margins, so the half
// sizes are 172 and 106. With the shape off the field keeps both, with scales of 154.8 and about
// 91.2; with a room it is a square of half size 106 and both scales are about 91.2.
StageGeometry stage_geometry(const ControlRect& area, std::uint64_t shape) noexcept {
    const ControlRect inner{area.x0 + INSET_SIDE, area.y0 + INSET_TOP, area.x1 - INSET_SIDE,
                            area.y1 - INSET_BOTTOM};
    StageGeometry g;
    g.cx = inner.cx();
    g.cy = inner.cy();
    const float n = std::max(inner.height() / 2, MIN_HALF);
    // The width is capped by the ratio first and raised to the minimum last, so it can't fall
    // below MIN_HALF.
    const float o = std::max(std::min(inner.width() / 2, WIDE_RATIO * n), MIN_HALF);
    if (shape == STAGE_OFF) {
        g.half_w = o;
        g.half_h = n;
        g.scale_x = VOICE_SCALE_X_OFF * o;
        g.scale_y = VOICE_SCALE * n;
    } else {
        // One scale for both axes, so that a circle stays round and distances compare in every
        // direction.
        const float s = std::min(n, o);
        g.half_w = g.half_h = s;
        g.scale_x = g.scale_y = VOICE_SCALE * s;
    }
    return g;
}

// Without walls each axis is clamped by itself, which allows the corners of the square; the other
// shapes use their own outline.
StagePoint stage_floor_point(std::uint64_t shape, float x, float y) noexcept {
    if (shape == STAGE_OFF || shape == STAGE_OPEN_SPACE)
        return {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
    return clamp_to_stage(shape, x, y);
}

std::optional<StageGesture> voice_stage_field(const Ui& ui, const ControlRect& area,
                                              std::string_view id_prefix, std::span<const StageVoice> voices,
                                              std::size_t selected, std::string_view centre_label,
                                              std::int64_t room_shape) {
    // A negative shape counts as 0, since the cast to unsigned would otherwise make it a huge
    // value.
    const auto shape = static_cast<std::uint64_t>(std::max<std::int64_t>(room_shape, 0));
    const StageGeometry g = stage_geometry(area, shape);
    const Painter painter = ui_painter(ui);
    const Theme theme = current_palette();
    draw_field(painter, area, g, shape, centre_label, theme);

    std::optional<StageGesture> result;
    // Control ids come from the prefix and the voice's index. Two stages in the same ImGui area
    // need different prefixes, and the order of the voices must hold during a drag.
    const ImGuiID base = combine_id(area_id(), id_prefix);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const StageVoice& v = voices[i];
        const StagePoint p = stage_floor_point(shape, v.x, v.y);
        const ImVec2 floor = to_screen(g, p.x, p.y);
        const float raise = dot_raise(g, shape, v.z);
        const ImVec2 dot = v2(floor.x, floor.y - raise);
        draw_dot(painter, shape, v, i == selected, floor, dot, theme);

        // Centred on the raised dot, not on its floor point, so the target is where the user sees
        // the voice.
        const ControlRect hit{dot.x - HIT_HALF, dot.y - HIT_HALF, dot.x + HIT_HALF, dot.y + HIT_HALF};
        const ControlResponse r =
            control_response(combine_id(base, static_cast<std::int32_t>(i)), hit, Sense::ClickAndDrag);
        if (r.hovered || r.dragged) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

        // Starts from the voice's present place, so whatever the pointer doesn't change below is
        // passed on as it was.
        StageGesture gesture{.index = i, .x = v.x, .y = v.y, .z = v.z};
        if (r.hovered) {
            const float w = wheel_points();
            // Only the direction counts: a fast scroll within one call is still a single step.
            gesture.wheel = w > 0.0f ? 1.0f : (w < 0.0f ? -1.0f : 0.0f);
        }
        // The stopping call is included so that the release position is written as well.
        const bool dragging = r.drag_started || r.dragged || r.drag_stopped;
        // Shift moves only the height and is the inverse of dot_raise. With scale_y 100, one unit
        // of z is 30 pixels, so an upward move of 15 (dy = -15) adds 0.5. With the shape off Shift
        // has no effect and the drag moves the voice as usual.
        if (dragging && ImGui::GetIO().KeyShift && shape != STAGE_OFF) {
            gesture.z = std::clamp(v.z - r.dy / (RAISE_PER_HEIGHT * g.scale_y), -1.0f, 1.0f);
        } else if (dragging && ImGui::IsMousePosValid()) {
            // The dot is drawn `raise` above its floor point: the pointer on the dot means the floor
            // point lies that far below the pointer.
            const ImVec2 m = ImGui::GetIO().MousePos;
            const float x = std::clamp((m.x - g.cx) / g.scale_x, -1.0f, 1.0f);
            // With scale_y 100 and a raise of 15, a pointer 65 pixels above the centre gives y =
            // (65 - 15) / 100 = 0.5. Leaving out the raise would make a lifted voice jump as soon
            // as it is dragged.
            const float y = std::clamp(-(m.y + raise - g.cy) / g.scale_y, -1.0f, 1.0f);
            // Relies on the shapes with walls being numbered from STAGE_CIRCLE upwards; below that
            // the clamp to -1 .. 1 is enough.
            const StagePoint kept = shape >= STAGE_CIRCLE ? clamp_to_stage(shape, x, y) : StagePoint{x, y};
            gesture.x = kept.x;
            gesture.y = kept.y;
        }
        gesture.drag_started = r.drag_started;
        gesture.drag_stopped = r.drag_stopped;
        gesture.dragged = r.dragged;
        gesture.clicked = r.clicked;
        gesture.double_clicked = r.double_clicked;
        // A long touch stands in for the secondary click.
        gesture.secondary_clicked = r.secondary_clicked || r.long_touched;
        const bool reacted = dragging || gesture.clicked || gesture.double_clicked ||
                             gesture.secondary_clicked || gesture.wheel != 0.0f;
        // If several voices react in one call, the one with the highest index is returned.
        if (reacted) result = gesture;
    }
    return result;
}

// A secondary click and a double click each end the call, so nothing else in the same gesture is
// applied. The click, wheel and drag parts after them can act together.
void apply_stage_gesture(HostSetter& setter, EditorState& state, const StageGesture& gesture,
                         const StageVoiceParams& voice) {
    if (gesture.secondary_clicked) {
        push_undo_step(state);
        set_param_normalized(setter, voice.on, param_switch_on(voice.on) ? 0.0f : 1.0f);
        return;
    }
    if (gesture.double_clicked) {
        push_undo_step(state);
        // Goes back to the preset's values and ignores the gesture's coordinates. The behind
        // switch is written only when it differs from the preset.
        for (const ParamRef* p : {&voice.pan, &voice.height, &voice.front_back})
            set_param_plain(setter, *p, preset_base_value(state, *p));
        const bool base_behind = preset_base_value(state, voice.behind) > 0.5f;
        if (base_behind != param_switch_on(voice.behind))
            set_param_normalized(setter, voice.behind, base_behind ? 1.0f : 0.0f);
        return;
    }
    // A plain click only switches a voice on; on a voice that is already on it changes nothing
    // here.
    if (gesture.clicked && !param_switch_on(voice.on)) {
        push_undo_step(state);
        set_param_normalized(setter, voice.on, 1.0f);
    }
    if (gesture.wheel != 0.0f) {
        push_undo_step(state);
        // One wheel step is one plain unit of the level, with an undo step of its own.
        set_param_plain(setter, voice.level, voice.level.param->unmodulated_plain() + gesture.wheel);
    }
    // One undo step covers the whole drag. The three host gestures stay open until drag_stopped,
    // so each begin_set here needs its end_set below.
    if (gesture.drag_started) {
        push_undo_step(state);
        for (const ParamRef* p : {&voice.pan, &voice.front_back, &voice.height}) setter.begin_set(*p);
        // While behind is on, place_stage_voice pins y to -1 for a voice placed from its
        // parameters, so the front-back value being dragged would not show.
        if (param_switch_on(voice.behind)) set_param_normalized(setter, voice.behind, 0.0f);
    }
    if (gesture.drag_started || gesture.dragged || gesture.drag_stopped) {
        // Stage coordinates become whole steps of a -100 .. 100 scale: x = 0.437 is written as 44.
        // These writes belong between begin_set and end_set, so the start call opens the gestures
        // before them and the stop call closes them after.
        set_param_plain_in_gesture(setter, voice.pan, std::round(100.0f * gesture.x));
        set_param_plain_in_gesture(setter, voice.front_back, std::round(100.0f * gesture.y));
        set_param_plain_in_gesture(setter, voice.height, std::round(100.0f * gesture.z));
    }
    if (gesture.drag_stopped)
        for (const ParamRef* p : {&voice.pan, &voice.front_back, &voice.height}) setter.end_set(*p);
}

// A filled body with a ring for the shackle, around (x, y). A fully transparent colour or a
// painter without a draw list draws nothing.
void draw_lock_glyph(const Painter& painter, float x, float y, Rgba colour) {
    if (colour.a == 0 || painter.draw_list == nullptr) return;
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(x - 3.5f, y - 1.0f), v2(x + 3.5f, y + 4.0f), im_color(colour), 1.0f);
    dl.AddCircle(v2(x, y - 1.5f), 2.3f, im_color(colour), 0, 1.2f);
}

void place_stage_voice(StageVoice& voice, const EditorState& state, std::optional<std::size_t> motion_slot,
                       float pan, bool behind, float front_back, float height) {
    // Live motion positions take precedence over the parameters. Without a slot, without shared
    // state or with a slot out of range, the parameters below place the voice.
    if (motion_slot && state.shared && *motion_slot < VOICE_POSITION_COUNT) {
        const auto& cell = state.shared->voice_positions[*motion_slot];
        // Each coordinate is loaded by itself with relaxed order, so the three may come from
        // different updates of the position.
        voice.x = cell[0].load(std::memory_order_relaxed);
        voice.y = cell[1].load(std::memory_order_relaxed);
        voice.z = cell[2].load(std::memory_order_relaxed);
        return;
    }
    voice.x = pan / 100.0f;
    // The behind switch overrides the front-back value and puts the voice at the back edge.
    // Otherwise a value of 50 gives y = 0.5, the inverse of the scaling in apply_stage_gesture.
    voice.y = behind ? -1.0f : front_back / 100.0f;
    voice.z = height / 100.0f;
}

}  // namespace keld
