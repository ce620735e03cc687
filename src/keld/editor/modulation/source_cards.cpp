/*
 * Draws the LFO and step sequencer cards and applies their controls to the working configuration
 * passed in. Each card looks up its source id and color, paints a preview with the live position
 * read from atomics in the shared state, and then runs its pickers and chips, which write straight
 * into the LfoDef or SeqDef. Opening the graph editor is not done here: a card leaves a request in
 * `pending_graph_request`. Hints go through `state.hint`, where the LFO card's general text yields
 * to more specific ones.
 */
#include "keld/editor/modulation/source_cards.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/mod_source_view.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/modulation/mod_plot.h"
#include "keld/modulation/mod_shapes.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"

namespace keld {
namespace {

// Picker position -> shape number.
constexpr std::array<std::uint8_t, LFO_SHAPE_COUNT> SHAPE_ORDER{0, 1,  2,  3,  4,  5,  6,  8,
                                                                9, 10, 11, 12, 13, 14, 15, 7};
// A value of 1 lies 0.42 of the view's height above the middle, about 22.7 points in the 54-point
// view. The dot stays on the drawn line only while lfo_wave_points scales by the same fraction.
constexpr float WAVE_HALF = 0.42f;
constexpr std::string_view DRAW_HINT =
    "DRAW: open this LFO in the graph editor and draw your own wave (it becomes Custom)";
constexpr std::string_view RETRIG_HINT =
    "RETRIG: start the wave over at every new word you sing, so sweeps line up with your phrasing (word "
    "detection uses ONSET's sensitivity)";
constexpr std::string_view LFO_HINT =
    ": a repeating wave. SYNC locks it to the song (it lines up with the bar when you press play); FREE runs "
    "at any speed in Hz. START moves where the wave begins.";

// Names in SHAPE_ORDER order, so a picker index means the same in both. Built on the first call
// and kept, which lets callers hold the reference.
const std::vector<std::string>& shape_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const std::uint8_t shape : SHAPE_ORDER) out.emplace_back(LFO_SHAPE_NAMES[shape]);
        return out;
    }();
    return names;
}

// An index picker over the divisions showing min(div, last); a pick stores the index.
void division_picker(const Ui& ui, const ControlRect& rect, std::uint8_t& div, Rgba color) {
    const std::vector<std::string>& names = mod_division_names();
    // The table must not be empty, or size() - 1 would wrap around to a huge index.
    const std::size_t current = std::min<std::size_t>(div, names.size() - 1);
    const IndexPick pick = index_picker(ui, rect, names[current], names, current, color);
    if (pick.changed) div = static_cast<std::uint8_t>(pick.index);
}

// Child windows count as hovered too, but an open popup that blocks this window makes the test
// false.
bool pointer_over(const ControlRect& rect) {
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMousePosValid() &&
           rect.contains(ImGui::GetIO().MousePos);
}

void mini_wave(EditorState& state, const ControlRect& view, std::uint8_t lfo, const LfoDef& def, Rgba color) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(view.x0, view.y0), v2(view.x1, view.y1), im_color(theme[SCREENS]), 5.0f);
    const float middle = view.cy();
    dl.AddLine(v2(view.x0, middle), v2(view.x1, middle), im_color(with_alpha(theme[EDGES], 90)), 1.0f);
    const std::vector<PlotPoint> points = lfo_wave_points(def, {view.x0, view.y0, view.x1, view.y1}, 0, 120);
    std::vector<ImVec2> line;
    line.reserve(points.size());
    for (const PlotPoint& p : points) line.push_back(v2(p.x, p.y));
    dl.AddPolyline(line.data(), static_cast<int>(line.size()), im_color(color), ImDrawFlags_None, 2.0f);

    // Relaxed is enough, as the value only places a dot and guards no other data. A phase that is
    // not finite draws no dot.
    const float running = state.shared->lfo_phases[lfo].load(std::memory_order_relaxed);
    if (std::isfinite(running)) {
        // Keeps the fraction of the running phase: 3.25 gives 0.25, and -0.25 gives 0.75. It sets
        // the dot's horizontal place, while the height is sampled at the start phase plus this
        // fraction.
        const float u = running - std::floor(running);
        const float v = lfo_value(def, static_cast<double>(def.phase) + u);
        dl.AddCircleFilled(v2(view.x0 + view.width() * u, middle - WAVE_HALF * view.height() * v), 3.5f,
                           im_color(color));
    }
    // The LFO number is part of the id, so several cards on one page keep their clicks apart.
    const ControlResponse r =
        control_response(combine_id(combine_id(area_id(), "lfowave"), lfo), view, Sense::Click);
    if (r.hovered) state.hint = "LFO wave";
    if (r.double_clicked) state.pending_graph_request = LfoGraph{lfo};
}

}  // namespace

// Keeps the order of MOD_DIVISIONS, so unlike a shape, a picked index can be stored as the
// division without translation.
const std::vector<std::string>& mod_division_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& division : MOD_DIVISIONS) out.emplace_back(division.name);
        return out;
    }();
    return names;
}

// The inverse of SHAPE_ORDER: shape 8 sits at position 7 and shape 7 at the last position, 15. An
// unknown number such as 200 falls back to position 0, so the result can index the names directly.
std::size_t shape_picker_position(std::uint8_t shape) noexcept {
    const auto* at = std::find(SHAPE_ORDER.begin(), SHAPE_ORDER.end(), shape);
    return at == SHAPE_ORDER.end() ? 0 : static_cast<std::size_t>(at - SHAPE_ORDER.begin());
}

void lfo_source_card(const Ui& ui, EditorState& state, const ControlRect& card, std::uint8_t lfo,
                     ModConfig& work, std::size_t route_count) {
    // Guards both the fixed source table and the configuration's own list, which may be shorter;
    // in either case the card is not drawn.
    if (lfo >= LFO_COUNT || work.lfo.size() <= lfo) return;
    const Theme theme = current_palette();
    const std::uint8_t source = LFO_SOURCE_IDS[lfo];
    const Rgba color = mod_source_color(theme, source);
    // A reference into the working copy, so the controls below edit it in place. The preview is
    // drawn before them and shows a change one frame later.
    LfoDef& def = work.lfo[lfo];
    mod_source_card(ui, card, mod_source_name(source), color, mod_source_live(state, source), true,
                    route_count);

    const float left = card.x0 + 10, width = card.width() - 20;
    mini_wave(state, {left, card.y0 + 40, left + width, card.y0 + 94}, lfo, def, color);

    float y = card.y0 + 102;
    mod_dim_text(ui, left, y + 11, "SHAPE", 10.5f);
    const std::vector<std::string>& shapes = shape_names();
    const std::size_t position = shape_picker_position(def.shape);
    const IndexPick shape = index_picker(ui, {left + 0.28f * width, y, left + width - 50, y + 22},
                                         shapes[position], shapes, position, color);
    // The picker returns a position, not a shape number, so it goes back through SHAPE_ORDER.
    if (shape.changed) def.shape = SHAPE_ORDER[shape.index];
    const ControlResponse draw = mod_source_chip(ui, {card.x1 - 56, y, card.x1 - 10, y + 22}, "DRAW",
                                                 def.shape == SHAPE_CUSTOM, color);
    if (draw.clicked) state.pending_graph_request = LfoGraph{lfo};
    if (draw.hovered) state.hint = DRAW_HINT;

    y += 27;
    const float half = width / 2 - 3;
    // The two chips act as a pair: clicking the lit one changes nothing. FREE reads `def.sync`
    // after this line, so it goes dark in the frame SYNC is clicked.
    if (mod_source_chip(ui, {left, y, left + half, y + 22}, "SYNC", def.sync, color).clicked) def.sync = true;
    if (mod_source_chip(ui, {left + width - half, y, left + width, y + 22}, "FREE (Hz)", !def.sync, color)
            .clicked)
        def.sync = false;

    y += 27;
    // `div` and `hz` are separate fields, so switching modes hides one value without losing it.
    if (def.sync) {
        mod_dim_text(ui, left, y + 11, "RATE", 10.5f);
        division_picker(ui, {left + 0.36f * width, y, left + width, y + 22}, def.div, color);
    } else {
        mod_value_row(ui, {left, y, left + width, y + 22}, "RATE", def.hz, 0.01f, 40, 0.02f, " Hz", 2);
    }

    y += 27;
    // A local copy: showing a phase outside 0..359 degrees must not count as an edit.
    float degrees = std::isfinite(def.phase) ? std::clamp(def.phase * 360, 0.0f, 359.0f) : 0.0f;
    // Written only when the row reports a change: 90 degrees becomes 0.25 and 359 about 0.997. The
    // upper limit keeps the phase below a full turn.
    if (mod_value_row(ui, {left, y, left + width - 66, y + 22}, "START", degrees, 0, 359, 1, " deg", 0))
        def.phase = std::clamp(degrees / 360, 0.0f, 0.999f);
    const ControlResponse retrig =
        mod_source_chip(ui, {card.x1 - 70, y, card.x1 - 10, y + 22}, "RETRIG", def.retrig, color);
    if (retrig.clicked) def.retrig = !def.retrig;
    if (retrig.hovered) state.hint = RETRIG_HINT;

    // Comes after the controls, so a hint set by the wave, DRAW or RETRIG takes precedence over
    // this general one.
    if (state.hint.empty() && pointer_over(card))
        state.hint = fmt::format("{}{}", mod_source_name(source), LFO_HINT);
    const std::array<std::uint8_t, 1> sources{source};
    mod_source_switch(ui, state, card, sources, work, color);
}

void seq_source_card(const Ui& ui, EditorState& state, const ControlRect& card, std::uint8_t seq,
                     ModConfig& work) {
    if (seq >= SEQ_COUNT || work.seq.size() <= seq) return;
    const Theme theme = current_palette();
    const std::uint8_t source = SEQ_SOURCE_IDS[seq];
    const Rgba color = mod_source_color(theme, source);
    SeqDef& def = work.seq[seq];
    // Counted here because, unlike the LFO card, this one is not handed a route count. It also
    // decides whether a playing step is shown.
    const auto routes = static_cast<std::size_t>(
        std::ranges::count_if(work.routes, [&](const ModRoute& r) { return r.src == source; }));
    std::string title(mod_source_name(source));
    // Changes ASCII letters only, so other bytes of a UTF-8 name pass through intact whatever the
    // locale.
    std::ranges::transform(title, title.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    mod_source_card(ui, card, title, color, mod_source_live(state, source), false, routes);

    const ControlRect view{card.x0 + 10, card.y0 + 40, card.x1 - 120, card.y1 - 10};
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(view.x0, view.y0), v2(view.x1, view.y1), im_color(theme[SCREENS]), 5.0f);
    // At least one step, since the count divides the width here and the position below.
    const std::size_t steps = std::clamp<std::size_t>(def.steps, 1, SEQ_MAX_STEPS);
    const float w = view.width() / static_cast<float>(steps);
    const float position = state.shared->seq_positions[seq].load(std::memory_order_relaxed);
    const bool moving = routes > 0 && std::isfinite(position);
    // With 8 steps, position 9.6 floors to 9 and wraps to index 1. Negative positions are raised
    // to 0 first, because converting them to an unsigned type is undefined. When nothing is
    // moving, the value `steps` matches no index, so no bar turns white.
    const std::size_t playing =
        moving ? static_cast<std::size_t>(std::floor(std::max(position, 0.0f))) % steps : steps;
    for (std::size_t i = 0; i < steps; ++i) {
        // A step beyond the stored values, or one that is not finite, gets a bar of no height.
        const float level =
            i < def.vals.size() && std::isfinite(def.vals[i]) ? std::clamp(def.vals[i], 0.0f, 1.0f) : 0.0f;
        const float x = view.x0 + static_cast<float>(i) * w;
        dl.AddRectFilled(v2(x + 1, view.y1 - level * view.height()), v2(x + w - 1, view.y1),
                         im_color(i == playing ? Rgba{255, 255, 255, 255} : with_alpha(color, 200)), 1.0f);
    }
    const ControlResponse mini =
        control_response(combine_id(combine_id(area_id(), "seqmini"), seq), view, Sense::Click);
    if (mini.hovered) state.hint = "Sequencer";
    // One click is enough here, while the LFO wave asks for a double-click. EDIT STEPS leaves the
    // same request.
    if (mini.clicked) state.pending_graph_request = SeqGraph{seq};

    const float x = card.x1 - 112;
    mod_dim_text(ui, x, card.y0 + 51, "STEP", 10.0f);
    division_picker(ui, {card.x1 - 82, card.y0 + 40, card.x1 - 10, card.y0 + 62}, def.div, color);
    if (mod_source_chip(ui, {x, card.y0 + 70, x + 102, card.y0 + 94}, fmt::format("EDIT {} STEPS", steps),
                        true, color)
            .clicked)
        state.pending_graph_request = SeqGraph{seq};

    const std::array<std::uint8_t, 1> sources{source};
    mod_source_switch(ui, state, card, sources, work, color);
}

}  // namespace keld
