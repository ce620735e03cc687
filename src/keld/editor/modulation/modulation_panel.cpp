/*
 * Draws the modulation page and keeps its edits transactional within a frame. The stored
 * configuration is copied under a short read, the visible tab edits that copy, and write_back
 * compares it with a snapshot before it takes the write lock. Which tab and source page are
 * showing lives in EditorState, so it outlasts the frame, while the working copy does not.
 */
#include "keld/editor/modulation/modulation_panel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/target_routes.h"
#include "keld/editor/modulation/graph_editor_page.h"
#include "keld/editor/modulation/mod_presets_tab.h"
#include "keld/editor/modulation/routing_rows.h"
#include "keld/editor/modulation/sources_pages.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/records/mod_config.h"

namespace keld {
namespace {

constexpr const char* SUBTITLE =
    "Right-click any knob > Modulate with. The knob keeps your setting; the source moves it from there.";

const std::array<std::string, 4> SOURCE_PAGES{"PAGE 1: LFO 1-4 + VOICE", "PAGE 2: LFO 5-8 + STEPS + CC",
                                              "PAGE 3: LFO 9-16", "PAGE 4: STEPS 5-8"};

void tab_row(const Ui& ui, EditorState& state, const ControlRect& rect, std::size_t route_count) {
    const Theme theme = current_palette();
    const std::array<std::string, 4> captions{"SOURCES", fmt::format("ROUTINGS ({})", route_count), "PRESETS",
                                              "GRAPH EDITOR"};
    constexpr std::array<float, 4> widths{120, 150, 120, 150};
    float x = rect.x0 + 18;
    const float y = rect.y0 + 48;
    // The loop index is what gets stored in `modulation_view`, so the caption order must agree
    // with the MOD_TAB constants tested elsewhere. With 6-point gaps the tabs start 18, 144, 300
    // and 426 points from the left edge.
    for (std::uint8_t tab = 0; tab < 4; ++tab) {
        const bool current = state.modulation_view == tab;
        if (themed_button(ui, combine_id(area_id(), fmt::format("modtab{}", tab)),
                          {x, y, x + widths[tab], y + 26}, captions[tab], current, theme[ACCENT_1])
                .clicked)
            state.modulation_view = tab;
        x += widths[tab] + 6;
    }
    if (state.modulation_view != MOD_TAB_SOURCES) return;
    // A stored page of 9 shows the fourth page; the state itself stays at 9 until the user picks
    // another one.
    const std::size_t page = std::min<std::size_t>(state.mod_source_page, 3);
    const IndexPick pick = index_picker(ui, {rect.x1 - 236, y, rect.x1 - 18, y + 26}, SOURCE_PAGES[page],
                                        SOURCE_PAGES, page, theme[ACCENT_1]);
    if (pick.changed) state.mod_source_page = static_cast<std::uint8_t>(pick.index);
}

void routings_tab(const Ui& ui, EditorState& state, ModConfig& work, const ControlRect& c) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float middle = (c.x0 + c.x1) / 2;
    if (work.routes.empty()) {
        painter_fit_text(painter, middle, c.y0 + 60, {1, 1}, "Nothing is modulated yet.",
                         {FontFamily::Proportional, 15.0f}, theme[TEXT]);
        painter_fit_text(painter, middle, c.y0 + 88, {1, 1},
                         "Right-click any knob, pick Modulate with, and choose a source.",
                         {FontFamily::Proportional, 12.0f}, theme[TEXT_DIM]);
        return;
    }
    // Sits above the content, level with the tabs, where the SOURCES tab puts its page picker. The
    // two never meet because they belong to different tabs.
    if (button_at(ui, {c.x1 - 150, c.y0 - 36, c.x1, c.y0 - 10}, "REMOVE ALL", true, theme[HIGHLIGHT])
            .clicked) {
        work.routes.clear();
        // The remembered sources name routes that no longer exist, so they go too. The return
        // skips the rows, which have nothing left to show.
        state.last_mod_source.clear();
        return;
    }
    const FitFont heading{FontFamily::Proportional, 10.0f};
    painter_fit_text(painter, c.x0 + 30, c.y0 + 8, {0, 1}, "SOURCE", heading, theme[TEXT_DIM]);
    painter_fit_text(painter, c.x0 + 210, c.y0 + 8, {0, 1}, "MOVES", heading, theme[TEXT_DIM]);
    painter_fit_text(painter, c.x0 + 520, c.y0 + 8, {0, 1}, "DEPTH", heading, theme[TEXT_DIM]);
    const std::vector<std::string> names = routing_target_names(state, work.routes);
    const ControlRect list{c.x0, c.y0 + 20, c.x1, c.y1};
    // The rows only report clicks, and the changes follow once they are drawn. Erasing inside the
    // loop would shift the routes under the span being walked and put `names` out of step.
    std::optional<std::size_t> remove;
    std::optional<std::pair<std::string, std::uint8_t>> curve;
    // 34 is the 30-point row plus the 4-point ROW_GAP of routing_rows.cpp, so three routes need
    // 102 points. Change them together, or the scroll range no longer fits the rows.
    routing_rows(ui, list, 34.0f * static_cast<float>(work.routes.size()), work.routes, 30.0f, c, names,
                 state.hint, remove, curve);
    if (remove && *remove < work.routes.size())
        work.routes.erase(work.routes.begin() + static_cast<std::ptrdiff_t>(*remove));
    // `curve` owns its copy of the target id, so the erase above cannot invalidate it.
    if (curve) state.pending_graph_request = RouteGraph{std::move(curve->first), curve->second};
}

// Stores `work` when it differs from what the frame read; the generation moves only when the
// stored value changed. A broken lock drops the frame's edits.
void write_back(EditorState& state, ModConfig&& work, const ModConfig& snapshot) {
    // Idle frames stop here and never ask for the write lock.
    if (mod_config_eq(work, snapshot)) return;
    auto stored = instance_fields(state).mod_cfg.write();
    if (!stored) return;
    if (mod_config_eq(*stored, work)) return;
    *stored = std::move(work);
    // Bumped after the store and while the write guard is still held. Release order lets a thread
    // that acquires the new number see the writes made before it.
    state.shared->mod_generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

void modulation_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_raised_panel(painter, rect, theme[PANELS], 14);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "MODULATION",
                   {FontFamily::Proportional, 20.0f}, theme[TEXT]);
    painter_fit_text(painter, rect.x0 + 168, rect.y0 + 25, {0, 1}, SUBTITLE,
                     {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
    // Only clears the flag: the rest of this frame still draws, and its edits are still stored.
    if (button_at(ui, {rect.x1 - 100, rect.y0 + 10, rect.x1 - 14, rect.y0 + 38}, "CLOSE", false, Rgba{})
            .clicked)
        state.modulation_open = false;

    ModConfig work = mod_config_default();
    // The read guard ends with this statement, so it is not held while the tabs draw or when
    // write_back asks for the write lock. If the read fails, the defaults stand in.
    if (const auto stored = instance_fields(state).mod_cfg.read()) work = *stored;
    mod_config_fill_defaults(work);
    // Taken after the defaults are filled in, so filling them does not count as an edit and
    // opening the page writes nothing.
    const ModConfig snapshot = work;

    // Runs before the content, so a clicked tab shows its content in the same frame. The count is
    // taken before any removal, so that caption catches up one frame later.
    tab_row(ui, state, rect, work.routes.size());
    const ControlRect content{rect.x0 + 18, rect.y0 + 84, rect.x1 - 18, rect.y1 - 16};
    if (state.modulation_view == MOD_TAB_ROUTINGS) routings_tab(ui, state, work, content);
    if (state.modulation_view == MOD_TAB_SOURCES) sources_tab(ui, state, work, content);
    if (state.modulation_view == MOD_TAB_PRESETS) mod_presets_tab(ui, setter, state, work, content);
    if (state.modulation_view == MOD_TAB_GRAPH) graph_editor_page(ui, state, content, work);

    write_back(state, std::move(work), snapshot);
}

}  // namespace keld
