// Index
// - [SECTION] The edited item
// - [SECTION] Canvas input
// - [SECTION] Canvas drawing
// - [SECTION] Rows under the canvas
// - [SECTION] The editor

#include "keld/editor/modulation/curve_graph_editor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/modulation/graph_chip_grid.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/modulation/curve_edit.h"
#include "keld/modulation/mod_shapes.h"
#include "keld/modulation/shape_library.h"
#include "keld/params/param_classifiers.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"

namespace keld {
namespace {

constexpr std::string_view EDIT_HINT =
    "Double-click = add a point \u00b7 drag a point to move it (shift = no snap) \u00b7 drag a small diamond "
    "to "
    "bend the line \u00b7 double-click or right-click a point = delete";
constexpr std::string_view PAINT_HINT =
    "DRAW: click and drag across the graph to paint the curve freehand (SNAP on = steps on the grid) \u00b7 "
    "switch DRAW off to edit points";
constexpr std::string_view DRAW_CHIP_HINT =
    "DRAW: paint the curve freehand with the mouse (with SNAP on it draws steps on the grid)";
// Counts segments, so the drawn line has 401 vertices.
constexpr int CURVE_SAMPLES = 400;
// Curves with more points than this get smaller dots; one with exactly 24 still has full-sized
// ones.
constexpr std::size_t SMALL_POINTS_ABOVE = 24;
constexpr Rgba WHITE{255, 255, 255, 255};

// [SECTION] The edited item

// The LFO or the route the selection names, and what the editor shows of it.
struct Edited {
    // edited_item sets either lfo or routing, not both. The pointers lead into the ModConfig and
    // the selection it was given, so both must outlive the Edited, and routes must not be added or
    // removed while one is in use.
    LfoDef* lfo = nullptr;
    const RouteGraph* routing = nullptr;
    ModRoute* route = nullptr;  // the routing's route; none when it has gone
    std::uint8_t source = 0;
};

std::optional<Edited> edited_item(ModConfig& work, const GraphSelection& selection) {
    if (const auto* lfo = std::get_if<LfoGraph>(&selection)) {
        // The index goes into both work.lfo and LFO_SOURCE_IDS, so it is held against both limits.
        // Out of range means no item, and the editor then draws nothing.
        if (lfo->index >= LFO_COUNT || lfo->index >= work.lfo.size()) return std::nullopt;
        return Edited{&work.lfo[lfo->index], nullptr, nullptr, LFO_SOURCE_IDS[lfo->index]};
    }
    const auto* routing = std::get_if<RouteGraph>(&selection);
    if (!routing) return std::nullopt;
    Edited item{nullptr, routing, nullptr, routing->source};
    // The first route with this target and source is the one edited. If none is left, the item is
    // still returned with a null route, so the title and a curve can be shown while edits have
    // nowhere to go.
    for (ModRoute& r : work.routes)
        if (r.target == routing->target && r.src == routing->source) {
            item.route = &r;
            break;
        }
    return item;
}

std::string title_text(const EditorState& state, const Edited& item) {
    if (item.lfo) {
        const LfoDef& lfo = *item.lfo;
        // The shape, and the division below, are held to the last table entry, so an out-of-range
        // value in the config can't read past the names.
        const std::string_view shape = LFO_SHAPE_NAMES[std::min<std::size_t>(lfo.shape, LFO_SHAPE_COUNT - 1)];
        const std::string rate = lfo.sync
                                     ? std::string{MOD_DIVISIONS[std::min(lfo.div, MOD_DIVISION_MAX)].name}
                                     : fmt::format("{:.2f} Hz", lfo.hz);
        return fmt::format("{} WAVE \u00b7 {} \u00b7 {}", mod_source_name(item.source), shape, rate);
    }
    const std::string& target = item.routing->target;
    const auto entry = state.param_list.find(target);
    // When the parameter isn't in the list, its id stands in for the name.
    const std::string name = entry ? entry->param->name() : target;
    const std::string_view section = param_section(target);
    const std::string_view short_name =
        item.source < MOD_SOURCE_COUNT ? MOD_SOURCES[item.source].short_name : "?";
    return fmt::format("RESPONSE CURVE \u00b7 {} -> {}{}", short_name,
                       section.empty() ? std::string{} : fmt::format("{} \u00b7 ", section), name);
}

const std::vector<std::string>& grid_names(bool lfo) {
    // Both lists are built on first use and kept, so the returned reference stays good and the
    // picker's names aren't rebuilt each frame.
    static const std::vector<std::string> lfo_names = [] {
        std::vector<std::string> out;
        for (const LfoGridRow& row : LFO_GRID) out.emplace_back(row.name);
        return out;
    }();
    static const std::vector<std::string> curve_names = [] {
        std::vector<std::string> out;
        for (const CurveGridRow& row : CURVE_GRID) out.emplace_back(row.name);
        return out;
    }();
    return lfo ? lfo_names : curve_names;
}

// The preset chips; a click writes the preset at once. True when one was clicked.
bool preset_chips(const Ui& ui, EditorState& state, const ControlRect& area, const Edited& item,
                  std::span<const CurvePreset> presets, Rgba color) {
    // curve_graph_editor counts the chip rows with the same function and width; if the two
    // differed, the chips would run into the canvas or leave a gap.
    const std::size_t per_row = graph_chips_per_row(area.width());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const ControlRect chip = graph_chip_rect(area.x0, area.y0 + 28, i, per_row);
        if (!mod_chip_button(ui, state, chip, presets[i].name, false, color).clicked) continue;
        // The selection is an index into the points being replaced, so it would name an unrelated
        // point in the preset.
        state.graph_selected_point.reset();
        if (item.lfo) {
            item.lfo->shape = preset_shape_index(presets[i].name);
            item.lfo->points = presets[i].points;
        } else if (item.route) {
            // The first preset is the straight response, stored as no curve at all.
            item.route->curve = i == 0 ? std::vector<GPoint>{} : presets[i].points;
        }
        return true;
    }
    return false;
}

// [SECTION] Canvas input

struct CanvasKeys {
    // Storage keys for what a gesture must remember from one frame to the next: what a drag has
    // grabbed, where the brush last was, and whether a double-click's release is still to come.
    // They derive from the canvas control's id.
    ImGuiID what_kind, what_index, draw_has, draw_x, draw_y, double_press;
};
// A plain enum, so its values convert to int for ImGuiStorage, which has no enum type. WHAT_NONE
// is also the default for a key that was never written.
enum WhatKind : int { WHAT_NONE = 0, WHAT_POINT = 1, WHAT_BEND = 2 };

CanvasKeys canvas_keys(ImGuiID id) {
    return {combine_id(id, "what"),       combine_id(id, "what-index"), combine_id(id, "drawlast"),
            combine_id(id, "drawlast-x"), combine_id(id, "drawlast-y"), combine_id(id, "double-press")};
}

void paint_input(EditorState& state, const ControlResponse& r, const CanvasKeys& keys,
                 std::vector<GPoint>& points, const Edited& item, float fx, float fy, int n) {
    // A click counts as a stroke start too, so a press that never becomes a drag still paints at
    // that spot.
    const bool stroke_start = r.drag_started || r.clicked;
    if (!stroke_start && !r.dragged) return;
    ImGuiStorage& memory = toolkit_memory();
    if (stroke_start) {
        // Forgets the end of the previous stroke; otherwise the new one would be continued from
        // there. Within a stroke, each frame passes paint_stroke the position that the frame
        // before stored.
        memory.SetBool(keys.draw_has, false);
        // An untouched standard shape is first turned into points a brush can replace.
        if (item.lfo && item.lfo->shape != SHAPE_CUSTOM && points == lfo_shape_points(item.lfo->shape))
            points = shape_edit_points(item.lfo->shape);
    }
    std::optional<GPoint> last;
    if (memory.GetBool(keys.draw_has, false))
        last = GPoint{memory.GetFloat(keys.draw_x), memory.GetFloat(keys.draw_y), 0};
    if (const auto next = paint_stroke(points, fx, fy, last, n)) {
        memory.SetBool(keys.draw_has, true);
        memory.SetFloat(keys.draw_x, next->x);
        memory.SetFloat(keys.draw_y, next->y);
    }
    // Painting may add, remove or replace points, so an index chosen earlier can't be relied on.
    state.graph_selected_point.reset();
}

void edit_input(EditorState& state, const ControlResponse& r, const CanvasKeys& keys,
                std::vector<GPoint>& points, const PlotRect& plot, float fx, float fy, int n) {
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiIO& io = ImGui::GetIO();
    const PlotPoint pointer{io.MousePos.x, io.MousePos.y};
    // The release that ends a double-click is no click of its own.
    if (r.double_clicked) memory.SetBool(keys.double_press, true);
    // The flag is read before it is cleared. Without it, the release of a double-click would run
    // the selection below again and could drop the point just inserted, if that point doesn't lie
    // under the pointer.
    const bool after_double = r.clicked && memory.GetBool(keys.double_press, false);
    if (r.clicked) memory.SetBool(keys.double_press, false);

    // A click on a point selects it, and a click on empty canvas clears the selection.
    if (r.clicked && !after_double) {
        if (const auto hit = point_hit(plot, points, pointer))
            state.graph_selected_point = *hit;
        else
            state.graph_selected_point.reset();
    }
    // Points are tried before bend handles, and handles before empty canvas, so where they overlap
    // the point wins. The three outcomes are deleting the point, straightening the segment, and
    // inserting a new point that becomes the selection.
    if (r.double_clicked) {
        if (const auto hit = point_hit(plot, points, pointer)) {
            // The selection is cleared only when a point really went; the index would otherwise
            // name the neighbour that moved into its place.
            if (delete_middle_point(points, *hit)) state.graph_selected_point.reset();
        } else if (const auto bend = bend_handle_hit(plot, points, pointer)) {
            points[*bend].bend = 0.0f;
        } else if (std::isfinite(fx) && std::isfinite(fy)) {
            state.graph_selected_point = insert_curve_point(points, fx, fy, n);
        }
    }
    if (r.secondary_clicked)
        if (const auto hit = point_hit(plot, points, pointer); hit && delete_middle_point(points, *hit))
            state.graph_selected_point.reset();

    if (r.drag_started) {
        // Tests the place where the button went down, not where the pointer is now, because by the
        // time a drag is recognised the pointer may have left the small point or handle.
        const ImVec2 press = io.MouseClickedPos[0];
        const PlotPoint at{press.x, press.y};
        int kind = WHAT_NONE, index = 0;
        if (const auto hit = point_hit(plot, points, at)) {
            kind = WHAT_POINT;
            index = static_cast<int>(*hit);
            state.graph_selected_point = *hit;
        } else if (const auto bend = bend_handle_hit(plot, points, at)) {
            kind = WHAT_BEND;
            index = static_cast<int>(*bend);
        }
        // Stored even when nothing was hit, so a drag begun on empty canvas moves nothing instead
        // of carrying on with whatever the last drag held.
        memory.SetInt(keys.what_kind, kind);
        memory.SetInt(keys.what_index, index);
    }
    if (r.dragged) {
        const int kind = memory.GetInt(keys.what_kind, WHAT_NONE);
        // The clamp keeps a negative stored value from turning into a huge index in the cast.
        const auto index = static_cast<std::size_t>(std::max(memory.GetInt(keys.what_index, 0), 0));
        // A point follows the pointer's position on the canvas, whereas a bend changes by the
        // vertical movement in r.dy.
        if (kind == WHAT_POINT) drag_curve_point(points, index, fx, fy, n, io.KeyShift);
        if (kind == WHAT_BEND) drag_bend(points, index, r.dy);
    }
    // Released after the drag is handled, so movement in the last frame still counts.
    if (r.drag_stopped) memory.SetInt(keys.what_kind, WHAT_NONE);
}

void canvas_input(EditorState& state, const ControlRect& canvas, std::vector<GPoint>& points,
                  const Edited& item, int n) {
    // Reaches 6 pixels past the canvas on each side, so points on the border can be grabbed by
    // their outer half as well. As a result fx and fy can fall slightly outside 0 to 1: 6 pixels
    // left of a canvas 300 wide gives -0.02.
    const ControlRect sense{canvas.x0 - 6, canvas.y0 - 6, canvas.x1 + 6, canvas.y1 + 6};
    const ControlResponse r = control_response(combine_id(area_id(), "graphcv"), sense, Sense::ClickAndDrag);
    if (r.hovered) state.hint = state.graph_draw ? PAINT_HINT : EDIT_HINT;
    // Without a mouse, ImGui reports a huge negative position, which must not reach the curve as a
    // coordinate. The hint is set before this, as it doesn't use the position.
    if (!ImGui::IsMousePosValid()) return;
    const ImVec2 p = ImGui::GetIO().MousePos;
    const float fx = (p.x - canvas.x0) / canvas.width();
    // Flipped, since screen y grows downwards and curve values grow upwards: on a canvas from y
    // 100 to 300, a pointer at 150 gives 0.75.
    const float fy = (canvas.y1 - p.y) / canvas.height();
    const CanvasKeys keys = canvas_keys(r.id);
    if (state.graph_draw)
        paint_input(state, r, keys, points, item, fx, fy, n);
    else
        edit_input(state, r, keys, points, {canvas.x0, canvas.y0, canvas.x1, canvas.y1}, fx, fy, n);
}

// [SECTION] Canvas drawing

void draw_grid(const Ui& ui, const ControlRect& canvas, bool lfo, int n) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // With n at 0 there is no snapping grid, and 8 fainter columns serve as a guide for the eye
    // only.
    const int columns = n > 0 ? n : 8;
    const Rgba vertical = with_alpha(theme[EDGES], n > 0 ? 120 : 55);
    for (int j = 0; j <= columns; ++j) {
        const float x = canvas.x0 + canvas.width() * static_cast<float>(j) / static_cast<float>(columns);
        dl.AddLine(v2(x, canvas.y0), v2(x, canvas.y1), im_color(vertical), 1.0f);
    }
    constexpr std::array<const char*, 5> LFO_LEVELS{"-100", "-50", "+0", "+50", "+100"};
    constexpr std::array<const char*, 5> CURVE_LEVELS{"0", "25", "50", "75", "100"};
    for (std::size_t i = 0; i < 5; ++i) {
        // Level 0 lies at the bottom edge and level 4 at the top. For an LFO, level 2 is the zero
        // line and is drawn stronger.
        const float y = canvas.y1 - canvas.height() * static_cast<float>(i) / 4.0f;
        const std::uint8_t alpha = lfo && i == 2 ? 140 : 55;
        dl.AddLine(v2(canvas.x0, y), v2(canvas.x1, y), im_color(with_alpha(theme[EDGES], alpha)), 1.0f);
        painter_fit_text(painter, canvas.x0 - 10, y, {2, 1}, lfo ? LFO_LEVELS[i] : CURVE_LEVELS[i],
                         {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
    }
    const FitFont small{FontFamily::Proportional, 9.5f};
    painter_fit_text(painter, canvas.x0, canvas.y1 + 10, {0, 1}, lfo ? "start of the cycle" : "source low",
                     small, theme[TEXT_DIM]);
    painter_fit_text(painter, canvas.x1, canvas.y1 + 10, {2, 1}, lfo ? "end" : "source high", small,
                     theme[TEXT_DIM]);
    if (!lfo)
        painter_fit_text(painter, canvas.x0 + 6, canvas.y0 + 6, {0, 0}, "amount used (100 = the full depth)",
                         small, theme[TEXT_DIM]);
}

// The filled area between the curve and its baseline, split where the curve crosses it.
void draw_fill(ImDrawList& dl, const std::vector<ImVec2>& line, float base, Rgba color) {
    const ImU32 fill = im_color(with_alpha(color, 22));
    // Anti-aliased fringes of neighbouring triangles would overlap into stripes at this alpha.
    const ImDrawListFlags flags = dl.Flags;
    dl.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const ImVec2 a = line[i - 1], b = line[i];
        // Signed distances from the baseline. If their signs differ, the segment crosses it and is
        // split into two triangles that meet at the crossing: -10 and 30 give t = -10 / -40 =
        // 0.25, a quarter of the way along.
        const float da = a.y - base, db = b.y - base;
        if ((da < 0) != (db < 0) && da != db) {
            const float t = da / (da - db);
            const ImVec2 cross{a.x + (b.x - a.x) * t, base};
            dl.AddTriangleFilled(a, cross, v2(a.x, base), fill);
            dl.AddTriangleFilled(cross, b, v2(b.x, base), fill);
            continue;
        }
        // With no crossing, the area between segment and baseline is a four-sided shape, drawn as
        // two triangles.
        dl.AddTriangleFilled(a, b, v2(b.x, base), fill);
        dl.AddTriangleFilled(a, v2(b.x, base), v2(a.x, base), fill);
    }
    // The draw list is shared with whatever is drawn next, so its flags are put back.
    dl.Flags = flags;
}

struct LiveMarker {
    float x = 0.0f;
    std::string badge;
};

// Takes the same curve function that draws the line, so the number in the badge agrees with the
// drawn curve. Returns nothing, and so no marker, for an unknown route source or a value that
// isn't finite.
std::optional<LiveMarker> live_marker(const EditorState& state, const Edited& item, const auto& curve_at) {
    if (item.lfo) {
        // Turns the source id back into the LFO's index. edited_item took the id from this same
        // table, so the search finds it.
        const std::size_t lfo = static_cast<std::size_t>(
            std::find(LFO_SOURCE_IDS.begin(), LFO_SOURCE_IDS.end(), item.source) - LFO_SOURCE_IDS.begin());
        const double cycle =
            static_cast<double>(state.shared->lfo_phases[lfo].load(std::memory_order_relaxed)) +
            static_cast<double>(item.lfo->phase);
        if (!std::isfinite(cycle)) return std::nullopt;
        // Keeps the fraction of the running phase plus the LFO's own offset: 0.8 + 0.5 = 1.3
        // becomes 0.3. Using floor instead of truncation makes -0.25 become 0.75, still inside the
        // cycle.
        const float x = static_cast<float>(cycle - std::floor(cycle));
        const float at = std::clamp(x, 0.0f, 1.0f);
        // The curve's 0 to 1 is shown as -100 to +100, so 0.75 reads "now +50".
        return LiveMarker{
            at, fmt::format("now {:+d}", static_cast<int>(std::lround((2.0f * curve_at(at) - 1.0f) * 100)))};
    }
    if (item.source >= MOD_SOURCE_COUNT) return std::nullopt;
    float v = mod_source_live(state, item.source);
    if (!std::isfinite(v)) return std::nullopt;
    // Brings -1 to 1 onto the canvas's 0 to 1: -0.5 becomes 0.25.
    if (mod_source_is_bipolar(item.source)) v = (v + 1.0f) / 2.0f;
    const float x = std::clamp(v, 0.0f, 1.0f);
    return LiveMarker{x, fmt::format("source now {}% -> amount {}%", std::lround(x * 100.0f),
                                     std::lround(curve_at(x) * 100.0f))};
}

// Later items cover earlier ones: grid, fill, line, bend handles, points, then the live marker
// with its badge.
void draw_canvas(const Ui& ui, const EditorState& state, const ControlRect& canvas,
                 const std::vector<GPoint>& points, const Edited& item, bool standard_shape, int n,
                 Rgba color) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const bool lfo = item.lfo != nullptr;
    draw_grid(ui, canvas, lfo, n);
    const auto curve_at = [&](float x) {
        // An untouched standard shape is drawn from its formula and not from its points. The value
        // goes from -1 to 1 onto 0 to 1, and x stops just short of 1 so the right edge shows the
        // end of this cycle, not the start of the next.
        if (standard_shape) return (lfo_shape_value(item.lfo->shape, std::min(x, 0.99999f)) + 1.0f) / 2.0f;
        return curve_value_at(points, x);
    };
    const PlotRect plot{canvas.x0, canvas.y0, canvas.x1, canvas.y1};
    const auto screen = [&](float x, float y) {
        const PlotPoint p = canvas_point(plot, x, y);
        return v2(p.x, p.y);
    };
    std::vector<ImVec2> line;
    line.reserve(CURVE_SAMPLES + 1);
    // The <= puts the last sample exactly at x = 1, so the line reaches the right edge. Values are
    // clamped, so a bend can't draw outside the canvas.
    for (int i = 0; i <= CURVE_SAMPLES; ++i) {
        const float x = static_cast<float>(i) / CURVE_SAMPLES;
        line.push_back(screen(x, std::clamp(curve_at(x), 0.0f, 1.0f)));
    }
    // An LFO swings around zero, so its fill starts from the middle; a response curve is filled
    // from the bottom.
    draw_fill(dl, line, lfo ? canvas.cy() : canvas.y1, color);
    dl.AddPolyline(line.data(), static_cast<int>(line.size()), im_color(color), ImDrawFlags_None, 2.5f);

    // A bend belongs to the segment that starts at its point, so the last point has no handle.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (!has_bend_handle(points, i)) continue;
        const PlotPoint c = bend_handle_point(plot, points, i);
        constexpr float H = 4.5f;
        // A handle takes the curve's colour once its segment is noticeably bent and stays dim
        // while it is nearly straight.
        const Rgba fill = std::abs(points[i].bend) > 0.01f ? color : theme[TEXT_DIM];
        dl.AddQuadFilled(v2(c.x, c.y - H), v2(c.x + H, c.y), v2(c.x, c.y + H), v2(c.x - H, c.y),
                         im_color(fill));
    }
    const bool small = points.size() > SMALL_POINTS_ABOVE;
    const std::optional<std::size_t> selected = state.graph_selected_point;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ImVec2 c = screen(points[i].x, points[i].y);
        // False for each point while nothing is selected, since an empty optional doesn't equal an
        // index.
        const bool on = selected == i;
        if (on) dl.AddCircleFilled(c, 9.0f, im_color(with_alpha(color, 60)));
        dl.AddCircleFilled(c, small ? 3.0f : 5.5f, im_color(on ? WHITE : theme[PANELS_RAISED]));
        dl.AddCircle(c, small ? 3.0f : 5.5f, im_color(color), 0, small ? 1.2f : 1.8f);
    }

    const auto marker = live_marker(state, item, curve_at);
    if (!marker) return;
    const float x = canvas.x0 + canvas.width() * marker->x;
    dl.AddLine(v2(x, canvas.y0), v2(x, canvas.y1), im_color(Rgba{255, 255, 255, 110}), 1.5f);
    dl.AddCircleFilled(screen(marker->x, std::clamp(curve_at(marker->x), 0.0f, 1.0f)), 4.0f, im_color(color));
    const Painter painter = ui_painter(ui);
    const FitFont font{FontFamily::Proportional, 11.0f};
    // The badge is measured first because its right edge is fixed and the box grows to the left
    // with the text.
    const TextSize size = painter.measure.measure(marker->badge, font);
    const float right = canvas.x1 - 12, top = canvas.y0 + 12;
    dl.AddRectFilled(v2(right - size.w - 12, top), v2(right, top + size.h + 8),
                     im_color(with_alpha(theme[PANELS], 220)), 5.0f);
    painter_fit_text(painter, right - 6, top + 4 + size.h / 2, {2, 1}, marker->badge, font, color);
}

// [SECTION] Rows under the canvas

void controls_row(const Ui& ui, EditorState& state, float left, float y, bool lfo, Rgba color) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float mid = y + 11;
    painter_fit_text(painter, left, mid, {0, 1}, "SNAP", {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);
    float x = left + 38;
    if (mod_chip_button(ui, state, {x, y, x + 46, y + 22}, state.graph_snap ? "ON" : "OFF", state.graph_snap,
                        color)
            .clicked)
        state.graph_snap = !state.graph_snap;
    x += 54;
    const std::vector<std::string>& names = grid_names(lfo);
    // One stored grid index serves both the LFO list and the curve list, so it is held to the last
    // row of the list now shown. The stored value stays as it is until a row is picked.
    const std::size_t grid = std::min<std::size_t>(state.graph_grid, names.size() - 1);
    const IndexPick pick = index_picker(ui, {x, y, x + 110, y + 22}, names[grid], names, grid, color);
    if (pick.changed) {
        state.graph_grid = static_cast<std::uint8_t>(pick.index);
        // Picking a grid turns snapping on. The editor worked out this frame's divisions before
        // this row, so the new grid takes effect in the next frame.
        state.graph_snap = true;
    }
    x += 124;
    const ControlResponse draw =
        mod_chip_button(ui, state, {x, y, x + 70, y + 22}, "DRAW", state.graph_draw, color);
    if (draw.clicked) state.graph_draw = !state.graph_draw;
    if (draw.hovered) state.hint = DRAW_CHIP_HINT;
}

void point_row(const Ui& ui, EditorState& state, float left, float y, std::vector<GPoint>& points, bool lfo) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float mid = y + 11;
    const FitFont label{FontFamily::Proportional, 10.5f};
    const auto selected = state.graph_selected_point;
    // The selection may come from an earlier state of the points, so it is checked against the
    // present count before it is used as an index.
    if (!selected || *selected >= points.size()) {
        painter_fit_text(
            painter, left, mid, {0, 1},
            state.graph_draw ? "DRAW is on: paint on the graph." : "Click a point to type exact numbers.",
            {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
        return;
    }
    const std::size_t i = *selected;
    const bool first = i == 0, last = i + 1 == points.size();
    GPoint& p = points[i];
    painter_fit_text_owned(painter, left, mid, {0, 1}, fmt::format("POINT {}", i + 1), label, theme[TEXT]);
    float x = left + 70;
    painter_fit_text(painter, x, mid, {0, 1}, "X", label, theme[TEXT_DIM]);
    x += 14;
    // The end points keep their x, so they show a word instead of a number field. They also get no
    // DELETE button below.
    if (first || last) {
        painter_fit_text(painter, x, mid, {0, 1}, first ? "start" : "end", {FontFamily::Proportional, 11.0f},
                         theme[TEXT]);
    } else {
        float value = p.x * 100.0f;
        // The neighbours limit the range, so typing a number can't put the points out of order:
        // between neighbours at 0.2 and 0.5 the box takes 20 to 50.
        if (mod_value_box(ui, {x, y, x + 70, y + 22}, value, points[i - 1].x * 100.0f,
                          points[i + 1].x * 100.0f, 0.2f, "%", 1))
            p.x = value / 100.0f;
    }
    x += 84;
    painter_fit_text(painter, x, mid, {0, 1}, "Y", label, theme[TEXT_DIM]);
    x += 14;
    // An LFO's height is shown as -100 to 100 and converted back below: 0.75 appears as 50, and
    // (50 + 100) / 200 gives 0.75 again. A response curve is shown as plain 0 to 100.
    float level = lfo ? p.y * 200.0f - 100.0f : p.y * 100.0f;
    if (mod_value_box(ui, {x, y, x + 70, y + 22}, level, lfo ? -100.0f : 0.0f, 100.0f, 0.3f, "%", 1))
        p.y = lfo ? (level + 100.0f) / 200.0f : level / 100.0f;
    x += 84;
    // The last point has no segment after it and so nothing to bend.
    if (!last) {
        painter_fit_text(painter, x, mid, {0, 1}, "BEND", label, theme[TEXT_DIM]);
        x += 38;
        float bend = p.bend * 100.0f;
        if (mod_value_box(ui, {x, y, x + 70, y + 22}, bend, -100.0f, 100.0f, 0.5f, "", 0))
            p.bend = bend / 100.0f;
        x += 84;
    }
    if (!first && !last &&
        mod_chip_button(ui, state, {x, y, x + 64, y + 22}, "DELETE", false, theme[HIGHLIGHT]).clicked) {
        // Must stay the last use of the point: p refers into the vector, and deleting shifts or
        // ends the element it names.
        delete_middle_point(points, i);
        state.graph_selected_point.reset();
    }
}

std::string footer_text(const ModConfig& work, const Edited& item) {
    if (item.lfo) {
        const LfoDef& lfo = *item.lfo;
        // Counts the routes driven by this LFO, whatever their target; the ending below makes it
        // "1 knob" but "0 knobs" and "2 knobs".
        const auto moves = std::count_if(work.routes.begin(), work.routes.end(),
                                         [&](const ModRoute& r) { return r.src == item.source; });
        const std::string rate =
            lfo.sync ? fmt::format("one cycle = {}", MOD_DIVISIONS[std::min(lfo.div, MOD_DIVISION_MAX)].name)
                     : fmt::format("{:.2f} cycles a second", lfo.hz);
        return fmt::format("{} \u00b7 {} \u00b7 moves {} knob{}",
                           lfo.sync ? "synced to the song" : "free running", rate, moves,
                           moves == 1 ? "" : "s");
    }
    // No footer for a route that has gone.
    if (!item.route) return {};
    // A depth that isn't finite is shown as 0, because lround has no meaningful result for it.
    const float depth = std::isfinite(item.route->depth) ? item.route->depth : 0.0f;
    return fmt::format(
        "Depth {:+d}% (set on the knob's small dial) \u00b7 the curve decides how much of it each "
        "source value uses",
        static_cast<int>(std::lround(depth * 100.0f)));
}

}  // namespace

// [SECTION] The editor

void curve_graph_editor(const Ui& ui, EditorState& state, const ControlRect& area, ModConfig& work,
                        const GraphSelection& selection) {
    const std::optional<Edited> found = edited_item(work, selection);
    if (!found) return;
    const Edited& item = *found;
    const bool lfo = item.lfo != nullptr;
    // Input and rows work on this copy, not on the config. It is written back at the end, and only
    // if it differs from start.
    std::vector<GPoint> points = lfo ? lfo_working_points(*item.lfo) : route_working_points(item.route);
    const std::vector<GPoint> start = points;

    const Theme theme = current_palette();
    const Rgba color = mod_source_color(theme, item.source);
    draw_glow_text(ui_painter(ui), area.x0, area.y0 + 10, {0, 1}, title_text(state, item),
                   {FontFamily::Proportional, 14.0f}, color);
    const std::vector<CurvePreset> presets = lfo ? drawn_shape_presets() : curve_presets();
    // The preset is already in the config, whereas points still holds the curve from before the
    // click. Returning here keeps that old copy from being used; the canvas is back in the next
    // frame.
    if (preset_chips(ui, state, area, item, presets, color)) return;
    const auto rows = static_cast<float>(graph_chip_rows(presets.size(), graph_chips_per_row(area.width())));

    const int n = lfo ? lfo_grid_divisions(*item.lfo, state.graph_grid, state.graph_snap)
                      : curve_grid_divisions(state.graph_grid, state.graph_snap);
    // Each row of chips pushes the canvas down by 30, so with two rows it starts 100 below the
    // area's top. The left margin holds the level labels, and the 100 below holds the axis labels,
    // controls, point row and footer.
    const ControlRect canvas{area.x0 + 34, area.y0 + 40 + 30 * rows, area.x1 - 8, area.y1 - 100};
    // Also protects the divisions by width and height in canvas_input. The rows below are left out
    // with the canvas.
    if (canvas.width() < 8 || canvas.height() < 8) return;
    ImGui::GetWindowDrawList()->AddRectFilled(
        v2(canvas.x0 - 4, canvas.y0 - 4), v2(canvas.x1 + 4, canvas.y1 + 4), im_color(theme[SCREENS]), 8.0f);
    // Runs before drawing, so a dragged point is drawn at its new place in the same frame.
    canvas_input(state, canvas, points, item, n);
    // True only until the points are touched: from the first change on the canvas, the curve is
    // drawn from the points.
    const bool standard_shape = lfo && item.lfo->shape != SHAPE_CUSTOM && points == start;
    draw_canvas(ui, state, canvas, points, item, standard_shape, n, color);

    const float controls_y = canvas.y1 + 26;
    controls_row(ui, state, canvas.x0, controls_y, lfo, color);
    const float point_y = controls_y + 28;
    // Can change the points too, so the comparison with start has to come after it. The canvas
    // shows such a change in the next frame.
    point_row(ui, state, canvas.x0, point_y, points, lfo);
    const std::string footer = footer_text(work, item);
    painter_fit_text(ui_painter(ui), canvas.x0, point_y + (lfo ? 34 : 36) + 6, {0, 1}, footer,
                     {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);

    // Without this test, merely opening a standard shape would turn it into a custom one.
    if (points == start) return;
    if (lfo) {
        item.lfo->points = std::move(points);
        // Set together with the points, since the edited curve no longer matches the named shape.
        // An edit to a route that has gone falls through both branches and is dropped.
        item.lfo->shape = SHAPE_CUSTOM;
    } else if (item.route) {
        item.route->curve = std::move(points);
    }
}

}  // namespace keld
