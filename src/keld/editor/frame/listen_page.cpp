// The LISTEN & SET tab, drawn in this order each frame (the run's own end first):
//   [SECTION] Step 1: intro, marker and title, LISTEN / STOP, progress, the measurement line
//   [SECTION] Step 2: marker and title, the scene buttons, the start chips and their description
//   [SECTION] SET IT UP and the text box
//   [SECTION] Voice graph
#include "keld/editor/frame/listen_page.h"
#include "keld/editor/core/text_fit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/assistant/voice_rules.h"
#include "keld/editor/assistant/listen_page_model.h"
#include "keld/editor/assistant/listen_run.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/wrapped_text.h"

namespace keld {

namespace {

constexpr std::uint8_t LISTEN_TRACK_ALPHA = 120;
constexpr std::uint8_t ZONE_ALPHA = 22;
constexpr std::size_t VOICE_POINTS = 120, TARGET_POINTS = 60;

constexpr std::string_view INTRO =
    "Sing or rap about 10 seconds of your raw vocal: ZT KELD hears your voice, your mic and your room, then "
    "sets the chain up for them.";
constexpr std::string_view LISTEN_HINT =
    "ZT KELD listens to the vocal as it comes in, before any processing, so it hears your real voice, mic "
    "and "
    "room.";

struct Zone {
    std::string_view label;
    float lo_hz, hi_hz;
    ThemeSlot color;
};
constexpr std::array<Zone, 3> ZONES{Zone{"MUD", 200, 500, ACCENT_2}, Zone{"HARSH", 2500, 5000, HIGHLIGHT},
                                    Zone{"S", 5000, 10000, ACCENT_3}};
constexpr std::array<float, 3> AXIS_HZ{100, 1000, 10000};

void step_marker(const Painter& painter, float x, float y, std::string_view number, std::string_view title,
                 Rgba ring) {
    const Theme theme = current_palette();
    painter.draw_list->AddCircle(v2(x + 9, y), 9.0f, im_color(ring), 24, 1.5f);
    painter_fit_text(painter, x + 9, y, {1, 1}, number, proportional_font(11), ring);
    painter_fit_text(painter, x + 26, y, {0, 1}, title, proportional_font(13), theme[TEXT]);
}

// [SECTION] Step 1

void listen_step(const Ui& ui, EditorState& state, const ControlRect& r, float column) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float x0 = r.x0, y0 = r.y0;
    draw_fit_text(painter, x0, y0 + 6, {0, 0}, INTRO, proportional_font(11.5f), theme[TEXT_DIM], r.width());
    step_marker(painter, x0, y0 + 36, "1", "LISTEN TO YOUR VOICE",
                theme[state.listen_result ? ACCENT_1 : TEXT_DIM]);

    const bool listening = listen_page_listening(state);
    const ControlResponse b = button_at(ui, {x0, y0 + 56, x0 + 128, y0 + 84}, listening ? "STOP" : "LISTEN",
                                        listening, theme[ACCENT_1]);
    if (b.hovered) state.hint = LISTEN_HINT;
    draw_fit_text(painter, x0 + 138, y0 + 70, {0, 1}, "sing live or play a take", proportional_font(11),
                  theme[TEXT_DIM], 220);

    // What the frame shows is read before the click: the click takes effect from the next frame.
    const std::optional<Profile> shown = listen_shown_profile(state);
    if (listening) {
        const float seconds = shown ? shown->active_s : 0.0f;
        fill_rounded({x0, y0 + 92, x0 + 286, y0 + 100}, with_alpha(theme[METER_TRACK], LISTEN_TRACK_ALPHA),
                     3.0f);
        const float done = std::clamp(seconds / LISTEN_PAGE_SECONDS, 0.0f, 1.0f);
        if (done > 0.0f) fill_rounded({x0, y0 + 92, x0 + done * 286, y0 + 100}, theme[ACCENT_1], 3.0f);
        painter_fit_text_owned(painter, x0 + 294, y0 + 96, {0, 1}, fmt::format("{:.0f} s", seconds),
                               proportional_font(10), theme[TEXT]);
    }
    if (shown)
        if (const std::optional<std::string> line = measurement_line(*shown))
            draw_fit_text(painter, x0, y0 + 112, {0, 0}, *line, proportional_font(11), theme[TEXT], column);
    if (b.clicked) listen_page_toggle(state);
}

// [SECTION] Step 2

// Returns the top of the last chip row.
float style_step(const Ui& ui, EditorState& state, const ControlRect& r, float column) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float x0 = r.x0, y0 = r.y0;
    step_marker(painter, x0, y0 + 140, "2", "STYLE", theme[TEXT_DIM]);
    painter_fit_text(painter, x0, y0 + 171, {0, 1}, "FOR:", proportional_font(10.5f), theme[TEXT_DIM]);
    for (std::uint8_t j = 0; j < LISTEN_SCENES.size(); ++j) {
        const float x = x0 + 34 + 78.0f * j;
        const ControlResponse s = button_at(ui, {x, y0 + 158, x + 74, y0 + 184}, LISTEN_SCENES[j].name,
                                            j == state.listen_scene, theme[ACCENT_1]);
        if (s.hovered) state.hint = listen_scene_hint(j);
        if (s.clicked) listen_pick_scene(state, j);
    }

    const std::vector<std::string_view> labels = listen_chip_labels();
    const ChipFlow flow = listen_chip_flow(x0, y0, x0 + column);
    const ImGuiID base = combine_id(area_id(), "style_chip");
    std::optional<std::size_t> picked;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const ControlResponse c =
            control_response(combine_id(base, static_cast<std::int32_t>(k)), flow.chips[k], Sense::Click);
        draw_chip_face(ui, flow.chips[k], labels[k], listen_chip_selected(state, k), c.hovered,
                       theme[ACCENT_1], 6.0f);
        if (c.clicked) picked = k;
    }
    if (picked) listen_pick_chip(state, *picked);
    const float row = flow.last_row_top;
    draw_fit_text_owned(painter, x0, row + 34, {0, 1}, listen_start_description(state), proportional_font(11),
                        theme[TEXT_DIM], column);
    return row;
}

// [SECTION] SET IT UP and the text box

void set_it_up(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& r, float column,
               float row) {
    const Theme theme = current_palette();
    const float x0 = r.x0;
    const bool ready = state.listen_result.has_value();
    const ControlResponse b =
        button_at(ui, {x0, row + 52, x0 + 340, row + 86}, "SET IT UP", ready, theme[ACCENT_1]);
    if (b.hovered) state.hint = listen_set_hint(ready);
    if (b.clicked) listen_set_it_up(state, setter);

    std::string preview;
    std::string_view text = state.listen_status;
    if (text.empty() && ready) {
        refresh_listen_preview(state);
        if (state.listen_preview)
            for (const std::string& line : *state.listen_preview) {
                if (!preview.empty()) preview += '\n';
                preview += line;
            }
        text = preview;
    }
    if (text.empty()) return;
    const float top = row + 96, wrap = column - 16;
    const FitFont body = proportional_font(11.5f);
    const float h = std::min(wrapped_text_height(ui, text, body, wrap) + 14, r.y1 - top);
    if (h <= 0.0f) return;
    fill_rounded({x0, top, x0 + column, top + h}, theme[SCREENS], 8.0f);
    draw_wrapped_text(ui, x0 + 8, top + 7, text, body, theme[TEXT], wrap, top + h);
}

// [SECTION] Voice graph

void polyline(ImDrawList& dl, const std::vector<ImVec2>& points, Rgba color, float width, bool dashed) {
    if (!dashed) {
        dl.AddPolyline(points.data(), static_cast<int>(points.size()), im_color(color), 0, width);
        return;
    }
    for (std::size_t k = 0; k + 1 < points.size(); k += 2)
        dl.AddLine(points[k], points[k + 1], im_color(color), width);
}

void voice_graph(const Ui& ui, const EditorState& state, const ControlRect& g) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    fill_rounded(g, theme[SCREENS], 8.0f);
    painter_fit_text(painter, g.x0 + 12, g.y0 + 12, {0, 1}, "YOUR VOICE", proportional_font(10),
                     theme[TEXT_DIM]);
    const float w = g.width();
    for (const Zone& z : ZONES) {
        const float xa = voice_graph_x(g.x0, w, z.lo_hz), xb = voice_graph_x(g.x0, w, z.hi_hz);
        fill_rounded({xa, g.y0 + 22, xb, g.y1 - 16}, with_alpha(theme[z.color], ZONE_ALPHA), 0.0f);
        painter_fit_text(painter, (xa + xb) / 2, (g.y0 + 22 + g.y1 - 16) / 2, {1, 1}, z.label,
                         proportional_font(9), theme[TEXT_DIM]);
    }
    for (const float hz : AXIS_HZ)
        painter_fit_text_owned(painter, voice_graph_x(g.x0, w, hz), g.y1 - 8, {1, 1},
                               hz < 1000 ? fmt::format("{:.0f}", hz) : fmt::format("{}k", hz / 1000),
                               proportional_font(9), theme[TEXT_DIM]);

    const std::optional<Profile> shown = listen_shown_profile(state);
    if (!shown || !(shown->active_s > 0.5f)) {
        painter_fit_text(painter, g.cx(), g.cy(), {1, 1}, "press LISTEN and sing", proportional_font(12),
                         theme[TEXT_DIM]);
        return;
    }
    const float middle = g.cy(), half = g.height() / 2;
    const std::string_view target = listen_target_name(state);
    std::vector<ImVec2> points;
    points.reserve(VOICE_POINTS + 1);
    for (std::size_t j = 0; j <= VOICE_POINTS; ++j) {
        const float hz = voice_graph_hz(j, VOICE_POINTS);
        points.push_back(
            v2(voice_graph_x(g.x0, w, hz), voice_graph_y(middle, half, voice_curve_db(*shown, hz))));
    }
    polyline(dl, points, theme[ACCENT_1], 2.0f, false);
    points.clear();
    for (std::size_t j = 0; j <= TARGET_POINTS; ++j) {
        const float hz = voice_graph_hz(j, TARGET_POINTS);
        points.push_back(
            v2(voice_graph_x(g.x0, w, hz), voice_graph_y(middle, half, style_target_db(target, hz))));
    }
    polyline(dl, points, theme[HIGHLIGHT], 1.5f, true);
    painter_fit_text_owned(painter, g.x1 - 12, g.y0 + 12, {2, 1},
                           fmt::format("\u2014 YOUR VOICE    - - {} TARGET",
                                       target.empty() ? std::string_view("BALANCED") : target),
                           proportional_font(10), theme[TEXT_DIM]);
}

}  // namespace

void listen_page(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    listen_page_frame(state);
    ImGui::PushID("listen_page");
    const float column = LISTEN_COLUMN_SHARE * rect.width();
    listen_step(ui, state, rect, column);
    const float row = style_step(ui, state, rect, column);
    set_it_up(ui, setter, state, rect, column, row);
    const float top = rect.y0 + 24;
    const float height = std::max(0.55f * (rect.height() - 24), 160.0f);
    voice_graph(ui, state, {rect.x0 + column + 24, top, rect.x1, top + height});
    ImGui::PopID();
}

}  // namespace keld
