#include "keld/editor/presets/presets_page.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/presets/load_preset.h"
#include "keld/editor/presets/packs_tab.h"
#include "keld/editor/presets/preset_row.h"
#include "keld/editor/presets/presets_page_layout.h"
#include "keld/editor/presets/randomize_menu.h"
#include "keld/editor/presets/saved_sound_tabs.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/user_files.h"

namespace keld {

// Index
// - [SECTION] Page frame
// - [SECTION] Tab strip, search and chips
// - [SECTION] Grid
// - [SECTION] Page

namespace {

constexpr std::uint8_t PAGE_ROUNDING = 14;
constexpr std::uint8_t OPEN_TAB_ALPHA = 60;  // the open tab's and the chip's fill
constexpr std::uint8_t LIKE_ALPHA = 70;      // LIKE's fill while the pointer is not on it
constexpr float SEARCH_TEXT_SIZE = 12.5f;
constexpr float SEARCH_MARGIN_X = 8.0f, SEARCH_MARGIN_Y = 6.0f;
constexpr std::string_view SEARCH_HINT = "Search\u2026";

// The star: 20 x 20, 24 in from the row's right edge and 4 down.
constexpr float STAR_SIZE = 20.0f, STAR_RIGHT = 24.0f, STAR_TOP = 4.0f, STAR_TEXT = 14.0f;
// LIKE: 36 x 17 with corners of 5, 62 in from the right edge and 5 down.
constexpr float LIKE_W = 36.0f, LIKE_H = 17.0f, LIKE_RIGHT = 62.0f, LIKE_TOP = 5.0f, LIKE_RADIUS = 5.0f;
constexpr float LIKE_TEXT = 9.5f;

ImGuiID page_id(std::string_view what, std::size_t i) {
    return combine_id(combine_id(area_id(), what), static_cast<std::int32_t>(i));
}

// The editor's parameters by id, for the tag and likeness rules.
ParamMap editor_param_map(const EditorParamList& list) {
    ParamMap map;
    map.reserve(list.size());
    for (const EditorParam& e : list.entries) map.emplace(e.id, e.ref.param);
    return map;
}

// The current preset name, read once per frame; empty when its lock is broken.
std::string current_preset_name(const EditorState& state) {
    if (const auto name = instance_fields(state).preset_name.read()) return *name;
    return {};
}

// [SECTION] Tab strip, search and chips

void tab_strip(const Ui& ui, EditorState& state, const ControlRect& page) {
    const PresetTabStrip strip = preset_tab_strip(page);
    const Rgba accent = current_palette()[ACCENT_1];
    for (std::size_t i = 0; i < PRESET_TAB_COUNT; ++i) {
        const std::string_view label = preset_tab_label(strip, i);
        const ControlResponse r = themed_button(ui, page_id("ptab", i), strip.tabs[i], label,
                                                state.presets_tab == i, with_alpha(accent, OPEN_TAB_ALPHA));
        if (r.hovered && label != PRESET_TABS[i].label)
            state.hint = fmt::format("{} presets", PRESET_TABS[i].label);
        if (r.clicked) {
            state.presets_tab = static_cast<std::uint8_t>(i);
            state.like_target.reset();
            state.like_rows.clear();
        }
    }
}

void preset_search_field(const Ui& ui, std::string& text, const ControlRect& rect) {
    ImFont* font = editor_font(ui.fonts, SEARCH_TEXT_SIZE, false).font;
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(SEARCH_MARGIN_X, SEARCH_MARGIN_Y));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    ImGui::InputTextWithHint("##presetsearch", SEARCH_HINT.data(), &text);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
}

void tag_chips(const Ui& ui, EditorState& state, const ControlRect& page) {
    const auto chips = preset_chip_rects(page);
    const Rgba accent = current_palette()[ACCENT_3];
    for (std::size_t i = 0; i < PRESET_TAG_COUNT; ++i) {
        const bool lit = state.tag_chip.on && state.tag_chip.tag == i;
        if (!themed_button(ui, page_id("pchip", i), chips[i], PRESET_TAGS[i].name, lit,
                           with_alpha(accent, OPEN_TAB_ALPHA))
                 .clicked)
            continue;
        if (state.tag_chip.tag != i) {
            state.tag_chip = {true, i};
        } else {
            state.tag_chip.on = !state.tag_chip.on;
        }
    }
}

// Brought up to date before the lists read it: after the user presets changed, or on first use.
void refresh_tag_cache(EditorState& state) {
    const auto factory = factory_preset_list();
    if (!preset_tag_cache_stale(state.tag_cache, factory.size(), state.user_presets.size(),
                                state.user_presets_changes))
        return;
    const ParamMap params = editor_param_map(state.param_list);
    rebuild_preset_tag_cache(state.tag_cache, factory, state.user_presets, state.user_presets_changes,
                             params);
}

// [SECTION] Grid

void draw_centred(const Ui& ui, const ControlRect& rect, std::string_view text, float size, Rgba color) {
    painter_fit_text(ui_painter(ui), rect.cx(), rect.cy(), {1, 1}, text, {FontFamily::Proportional, size},
                     color);
}

// The hint of a hovered row with the row's tags: only when the row's own hint is in place.
void add_tags_to_hint(EditorState& state, std::string_view name) {
    if (!state.hint.starts_with(name)) return;
    const auto it = state.tag_cache.tags.find(name);
    if (it == state.tag_cache.tags.end() || it->second.empty()) return;
    state.hint += " \u00B7 Tags: ";
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        if (i > 0) state.hint += " \u00B7 ";
        state.hint += PRESET_TAGS[it->second[i]].name;
    }
}

}  // namespace

void preset_grid_rows(const Ui& ui, EditorState& state, std::span<const PresetRowView> rows, float width,
                      float x0, float y0, std::string_view current, PresetGridRequests& requests) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ImGuiID base = combine_id(area_id(), "pgrid");
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const PresetRowView& row = rows[n];
        const ControlRect cell = preset_grid_cell(n, width, x0, y0);
        // Star and LIKE before the row: over them, the row underneath is not hovered.
        const ControlRect star{cell.x1 - STAR_RIGHT, cell.y0 + STAR_TOP, cell.x1 - STAR_RIGHT + STAR_SIZE,
                               cell.y0 + STAR_TOP + STAR_SIZE};
        const ImGuiID row_id = combine_id(base, row.name);
        const ControlResponse star_r = control_response(combine_id(row_id, "star"), star, Sense::Click);
        const bool inside = ImGui::IsMouseHoveringRect(ImVec2(cell.x0, cell.y0), ImVec2(cell.x1, cell.y1));
        const ControlRect like{cell.x1 - LIKE_RIGHT, cell.y0 + LIKE_TOP, cell.x1 - LIKE_RIGHT + LIKE_W,
                               cell.y0 + LIKE_TOP + LIKE_H};
        ControlResponse like_r;
        if (inside) like_r = control_response(combine_id(row_id, "like"), like, Sense::Click);

        if (preset_row_button(ui, cell, row.name, row.description, row.name == current, state))
            requests.load = std::string(row.name);

        const bool favorite = std::ranges::find(state.favorites, row.name) != state.favorites.end();
        draw_centred(ui, star, favorite ? "\u2605" : "\u2606", STAR_TEXT,
                     theme[favorite ? HIGHLIGHT : TEXT_DIM]);
        if (star_r.hovered) state.hint = "Favorite";
        if (star_r.clicked) requests.favorite = std::string(row.name);
        if (inside) {
            const Rgba fill = like_r.hovered ? theme[ACCENT_3] : with_alpha(theme[ACCENT_3], LIKE_ALPHA);
            dl.AddRectFilled(ImVec2(like.x0, like.y0), ImVec2(like.x1, like.y1), im_color(fill), LIKE_RADIUS);
            draw_centred(ui, like, "LIKE", LIKE_TEXT, theme[TEXT]);
            if (like_r.clicked) requests.like = std::string(row.name);
        }
        if (like_r.hovered)
            state.hint = fmt::format("MORE LIKE THIS: show the presets that sound closest to {}", row.name);
        else
            add_tags_to_hint(state, row.name);
    }
}

void presets_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);

    // [SECTION] Page frame
    draw_raised_panel(painter, rect, theme[PANELS], PAGE_ROUNDING);
    draw_glow_text(painter, rect.x0 + 18, rect.y0 + 24, {0, 1}, "PRESETS", {FontFamily::Proportional, 20.0f},
                   theme[TEXT]);
    if (themed_button(ui, combine_id(area_id(), "pclose"),
                      {rect.x1 - 100, rect.y0 + 10, rect.x1 - 14, rect.y0 + 38}, "CLOSE", false, {})
            .clicked)
        state.presets_open = false;

    tab_strip(ui, state, rect);
    preset_search_field(ui, state.preset_search, {rect.x0 + 16, rect.y0 + 46, rect.x0 + 186, rect.y0 + 74});
    tag_chips(ui, state, rect);
    randomize_control(ui, setter, state, rect);

    // [SECTION] Page: the list of the open tab or of "More like this"
    const std::size_t tab = state.presets_tab;
    if (state.tag_chip.on || tab <= FAVORITES_TAB) refresh_tag_cache(state);
    const bool like_view = state.like_target.has_value();
    if (like_view) {
        painter_fit_text(
            painter, rect.x0 + 20, rect.y0 + 94, {0, 1},
            fmt::format("MORE LIKE \"{}\"  \u00B7  the closest sounds first", *state.like_target),
            {FontFamily::Proportional, 12.0f}, theme[ACCENT_3]);
        if (themed_button(ui, combine_id(area_id(), "pshowall"),
                          {rect.x1 - 126, rect.y0 + 82, rect.x1 - 16, rect.y0 + 106}, "SHOW ALL", false, {})
                .clicked) {
            state.like_target.reset();
            state.like_rows.clear();
        }
    }
    const std::string current_name = current_preset_name(state);
    const std::string_view current = preset_name_unedited(current_name);
    // The User, Artists and Packs tabs have their own content.
    if (!like_view && tab > FAVORITES_TAB) {
        if (tab == USER_TAB) {
            user_tab(ui, setter, state, rect, current);
        } else if (tab == ARTISTS_TAB) {
            artists_tab(ui, setter, state, rect);
        } else {
            packs_tab(ui, state, rect);
        }
        return;
    }

    const std::string needle = fw::lower_full(state.preset_search);
    const std::vector<PresetRowView> rows =
        preset_page_rows(tab, {needle, state.tag_chip, state.tag_cache}, factory_preset_list(),
                         state.user_presets, state.favorites, like_view ? &state.like_rows : nullptr);
    const ControlRect list = preset_list_area(rect, like_view);
    PresetGridRequests requests;
    if (rows.empty()) {
        draw_centred(ui, list, preset_empty_list_text(tab), 13.0f, theme[TEXT_DIM]);
    } else {
        scroll_area_with_max_height(
            ui, list, preset_grid_height(rows.size()), [&](const Ui& inner, const ControlRect& canvas) {
                preset_grid_rows(inner, state, rows, canvas.width(), canvas.x0, canvas.y0, current, requests);
            });
    }

    // Requests after the grid, in this order: the rows above view the lists they change.
    if (requests.like) {
        const ParamMap params = editor_param_map(state.param_list);
        state.like_rows =
            like_rows(*requests.like, like_candidates(factory_preset_list(), state.user_presets, params));
        state.like_target = *requests.like;
    }
    if (requests.favorite) {
        toggle_favorite(state.favorites, *requests.favorite);
        // Not shown: on failure the list in memory stays as the user made it; on success it takes
        // the stars other editors added meanwhile.
        const auto written = update_favorites(
            [&](std::vector<std::string>& names) { toggle_favorite(names, *requests.favorite); });
        if (written) state.favorites = written->list;
    }
    if (requests.load) {
        // A preset picked here ends the trying: the sound from before it is no longer offered.
        state.audition.reset();
        load_preset_by_name(state, setter, *requests.load);
    }
}

}  // namespace keld
