/*
 * Draws the preset tab in two columns and applies what was clicked in it. The drawing helpers only
 * record a load, star or removal in a shared `Choices`; the tab function acts on each record once
 * the list it came from has been drawn, so no list changes while it is being walked. Search text,
 * category and typed name live in the editor state between frames, while the filtered view is
 * worked out anew each frame. The preset files are refreshed at the start and again before the
 * user's list.
 */
#include "keld/editor/modulation/mod_presets_tab.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/modulation/mod_preset_actions.h"
#include "keld/editor/toolkit/mod_widgets.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/mod_preset_cache.h"
#include "keld/presets/mod_preset_filter.h"

namespace keld {
namespace {

constexpr const char* SEARCH_HINT = "Search all presets\u2026 (reverb, gate, trap, LFO 9, wheel\u2026)";
constexpr const char* NAME_HINT = "name for the current modulation";
// Distances from one row's top to the next. The rows themselves are drawn 48, 30 and 23 high,
// which leaves a gap of 4 in each list.
constexpr float FACTORY_ROW = 52, USER_ROW = 34, CATEGORY_ROW = 27;

// A one-line text field over `rect` with the editor's font of `points`.
void text_field(const Ui& ui, const char* id, const char* hint, std::string& text, const ControlRect& rect,
                float points, ImVec2 margins) {
    // The font may be null, so the push here and the pop at the end must stand under the same
    // condition, or ImGui's font stack goes out of balance.
    ImFont* font = editor_font(ui.fonts, points, false).font;
    if (font != nullptr) ImGui::PushFont(font);
    // Only the position and width come from `rect`; the field's height follows from the font size
    // and this vertical padding, so the margins must be chosen to suit the rectangle.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, margins);
    // ImGui draws the hint of an empty field in its disabled text colour, hence the override.
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    // The field is placed at absolute coordinates, so the cursor is put back afterwards to leave
    // the window's layout where it was.
    const ImVec2 keep = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    ImGui::InputTextWithHint(id, hint, &text);
    ImGui::SetCursorScreenPos(keep);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
}

// Text cut at `right` (clipped, not shrunk).
void cut_text(const Ui& ui, float x, float y, float right, std::string_view text, float points, Rgba color) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The clip rectangle is intersected with the one already in force, so text in a scrolled row
    // can't spill out of its list. The max keeps the rectangle from turning inside out when
    // `right` lies left of `x`.
    dl.PushClipRect(v2(x, y - points), v2(std::max(x, right), y + points), true);
    painter_fit_text(ui_painter(ui), x, y, {0, 1}, text, {FontFamily::Proportional, points}, color);
    dl.PopClipRect();
}

// Tests against the clip rectangle of the current window, so it must be called from inside the
// scroll area's callback. A row that just touches an edge counts as visible.
bool row_visible(const ControlRect& row) {
    const ImDrawList& dl = *ImGui::GetWindowDrawList();
    return row.y1 >= dl.GetClipRectMin().y && row.y0 <= dl.GetClipRectMax().y;
}

// What was clicked this frame, held as copies rather than references, so that an entry stays valid
// when a file refresh or a removal changes the list it came from.
struct Choices {
    std::optional<ModPreset> load;
    std::optional<std::string> star;
    std::optional<std::string> remove;
};

// `counts` runs parallel to `MOD_PRESET_TABS`: the same index gives the label, the number shown
// and the category stored on a click.
void category_column(const Ui& ui, EditorState& state, const ControlRect& rect,
                     std::span<const std::size_t> counts) {
    const Rgba accent = current_palette()[ACCENT_1];
    scroll_area_with_max_height(
        ui, rect, CATEGORY_ROW * static_cast<float>(counts.size()), "modcats",
        [&](const Ui& u, const ControlRect& canvas) {
            for (std::size_t i = 0; i < counts.size(); ++i) {
                const float y = canvas.y0 + CATEGORY_ROW * static_cast<float>(i);
                const ControlRect row{canvas.x0, y, canvas.x0 + rect.width() - 16, y + 23};
                if (mod_chip_button(u, state, row, fmt::format("{}  ({})", MOD_PRESET_TABS[i], counts[i]),
                                    i == state.mod_preset_category, accent)
                        .clicked)
                    state.mod_preset_category = static_cast<std::uint8_t>(i);
            }
        });
}

// Laid out from the right edge: LOAD takes x1-70 to x1-10, the star x1-100 to x1-76, and the
// description is cut at x1-114, which keeps 14 clear before the star.
void factory_row(const Ui& ui, EditorState& state, const ControlRect& row, std::size_t i, const ModPreset& p,
                 std::span<const std::string> favorites, Choices& out) {
    const Theme theme = current_palette();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.AddRectFilled(v2(row.x0, row.y0), v2(row.x1, row.y1), im_color(theme[SCREENS]), 7.0f);
    painter_fit_text(ui_painter(ui), row.x0 + 10, row.y0 + 14, {0, 1}, p.name,
                     {FontFamily::Proportional, 13.0f}, theme[ACCENT_1]);
    cut_text(ui, row.x0 + 10, row.y0 + 33, row.x0 + row.width() - 114, p.desc, 10.0f, theme[TEXT_DIM]);
    if (mod_chip_button(ui, state, {row.x1 - 70, row.y0 + 12, row.x1 - 10, row.y0 + 36}, "LOAD", false,
                        theme[ACCENT_1])
            .clicked)
        out.load = p;

    const ControlRect star{row.x1 - 100, row.y0 + 12, row.x1 - 76, row.y0 + 36};
    // The id joins the position in the filtered list with the preset's name, so when a search puts
    // another preset in the same place, its star does not inherit the press or hover state of the
    // former one.
    const ImGuiID id = combine_id(combine_id(area_id(), "modstar"), static_cast<std::int32_t>(i));
    const ControlResponse r = control_response(combine_id(id, p.name), star, Sense::Click);
    const bool favorite = std::ranges::find(favorites, p.name) != favorites.end();
    painter_fit_text(ui_painter(ui), star.cx(), star.cy(), {1, 1}, favorite ? "\u2605" : "\u2606",
                     {FontFamily::Proportional, 17.0f},
                     favorite ? theme[HIGHLIGHT] : (r.hovered ? theme[TEXT] : theme[TEXT_DIM]));
    if (r.hovered)
        state.hint = favorite ? fmt::format("\"{}\" is a favorite: click to take it off", p.name)
                              : fmt::format("Star \"{}\" to keep it in FAVORITES", p.name);
    // Only recorded: `favorites` is still being read for the rows that follow.
    if (r.clicked) out.star = p.name;
}

void factory_side(const Ui& ui, EditorState& state, const ControlRect& c, float split,
                  std::span<const std::string> favorites, Choices& out) {
    const Theme theme = current_palette();
    mod_dim_text(ui, c.x0 + 2, c.y0 + 8,
                 "FACTORY \u00b7 LOAD replaces your current modulation (sources and routings)", 10.5f);
    text_field(ui, "##modsearch", SEARCH_HINT, state.mod_preset_search, {c.x0, c.y0 + 20, split, c.y0 + 44},
               11.5f, v2(6, 4));
    // Clamped before its use as an index into the tabs: with categories 0 to 14, a stored 200
    // becomes 14.
    state.mod_preset_category =
        std::min(state.mod_preset_category, static_cast<std::uint8_t>(MOD_PRESET_TABS.size() - 1));
    // Worked out after the search field, so typed letters filter the rows in the same frame. A
    // category clicked in the column below comes later and changes the rows from the next frame.
    const ModPresetBrowser browser =
        mod_preset_browser(state.mod_preset_search, state.mod_preset_category, favorites);
    category_column(ui, state, {c.x0, c.y0 + 50, c.x0 + 150, c.y1}, browser.counts);
    if (browser.shown.empty()) {
        painter_fit_text(ui_painter(ui), c.x0 + 156, c.y0 + 64, {0, 1}, browser.empty_text,
                         {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
        return;
    }
    const std::vector<ModPreset>& factory = classic_mod_presets();
    const std::vector<std::size_t>& shown = browser.shown;
    const ControlRect list{c.x0 + 150, c.y0 + 50, split, c.y1};
    // The area's id contains the category and the normalised query, so a different filter gives a
    // different scroll area, while extra spaces around the text or a change of case do not.
    scroll_area_with_max_height(
        ui, list, FACTORY_ROW * static_cast<float>(shown.size()),
        fmt::format("modpre_{}_{}", state.mod_preset_category, browser.query),
        [&](const Ui& u, const ControlRect& canvas) {
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const float y = canvas.y0 + FACTORY_ROW * static_cast<float>(i);
                const ControlRect row{canvas.x0, y, canvas.x0 + list.width() - 14, y + 48};
                // `i` is the place on screen and `shown[i]` the index into the factory list. Rows
                // outside the clip rectangle are skipped, but the full height is still given
                // above, so scrolling covers them.
                if (row_visible(row)) factory_row(u, state, row, i, factory[shown[i]], favorites, out);
            }
        });
}

// Needs a list that stays unchanged during the call, since the rows refer straight into it; LOAD
// and X therefore just fill `out`.
void user_list(const Ui& ui, EditorState& state, const ControlRect& rect, std::span<const ModPreset> presets,
               Choices& out) {
    const Theme theme = current_palette();
    if (presets.empty()) {
        painter_fit_text(ui_painter(ui), rect.x0 + 4, rect.y0 + 14, {0, 1},
                         "None yet: set up your modulation, name it, SAVE.",
                         {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);
        return;
    }
    scroll_area_with_max_height(
        ui, rect, USER_ROW * static_cast<float>(presets.size()), "modusr",
        [&](const Ui& u, const ControlRect& canvas) {
            ImDrawList& dl = *ImGui::GetWindowDrawList();
            for (std::size_t i = 0; i < presets.size(); ++i) {
                const float y = canvas.y0 + USER_ROW * static_cast<float>(i);
                const ControlRect row{canvas.x0, y, canvas.x0 + rect.width() - 14, y + 30};
                if (!row_visible(row)) continue;
                const ModPreset& p = presets[i];
                dl.AddRectFilled(v2(row.x0, row.y0), v2(row.x1, row.y1), im_color(theme[SCREENS]), 6.0f);
                // The cut at x1-120 leaves 20 before the LOAD button, which starts at x1-100.
                cut_text(u, row.x0 + 10, row.cy(), row.x0 + row.width() - 120,
                         fmt::format("{}  \u00b7  {}", p.name, p.desc), 12.0f, theme[TEXT]);
                if (mod_chip_button(u, state, {row.x1 - 100, row.y0 + 4, row.x1 - 40, row.y0 + 22}, "LOAD",
                                    false, theme[ACCENT_1])
                        .clicked)
                    out.load = p;
                if (mod_chip_button(u, state, {row.x1 - 34, row.y0 + 4, row.x1 - 6, row.y0 + 22}, "X", false,
                                    theme[HIGHLIGHT])
                        .clicked)
                    out.remove = p.name;
            }
        });
}

}  // namespace

// Depends only on its arguments and the factory list and draws nothing, so the filtering can be
// checked without a window.
ModPresetBrowser mod_preset_browser(std::string_view typed_query, std::size_t category,
                                    std::span<const std::string> favorites) {
    ModPresetBrowser out;
    out.query = fw::lower_full(fw::trim_white_space(typed_query));
    const std::vector<ModPreset>& factory = classic_mod_presets();
    const auto count = [&](const ModPresetFilter& filter) {
        return static_cast<std::size_t>(std::ranges::count_if(
            factory, [&](const ModPreset& p) { return mod_preset_matches(filter, p); }));
    };
    // Each tab is counted with an empty query, so the numbers beside the categories stay put while
    // the user types. The favourites tab goes through the same filter with the starred names.
    for (std::size_t tab = 0; tab < out.counts.size(); ++tab)
        out.counts[tab] = count({.query = {}, .tab = tab, .favorites = favorites});
    const ModPresetFilter filter{.query = out.query, .tab = category, .favorites = favorites};
    for (std::size_t i = 0; i < factory.size(); ++i)
        if (mod_preset_matches(filter, factory[i])) out.shown.push_back(i);
    // The advice about stars appears only for the favourites tab with no search; a search that
    // finds nothing among the favourites gets the general text.
    if (out.shown.empty())
        out.empty_text = category == MOD_TAB_FAVORITES && out.query.empty()
                             ? "No favorites yet: click the star on any preset."
                             : "Nothing matches that search.";
    return out;
}

// The order matters: star, save, refresh, user list, removal, undo, and load last.
void mod_presets_tab(const Ui& ui, HostSetter& setter, EditorState& state, ModConfig& work,
                     const ControlRect& c) {
    const Theme theme = current_palette();
    refresh_mod_preset_files(state.mod_preset_files);
    // After a gap of 14, the factory side gets 64 percent: a width of 1014 gives it 640, and the
    // user's column starts at 654 and is 360 wide.
    const float split = c.x0 + (c.width() - 14) * 0.64f, user = split + 14;
    Choices choices;
    // The favourites as this frame found them: a star toggled below shows from the next frame.
    const std::vector<std::string> favorites = state.mod_preset_files.favorites.items;
    factory_side(ui, state, c, split, favorites, choices);
    if (choices.star) toggle_mod_preset_star(state, *choices.star);

    mod_dim_text(ui, user + 2, c.y0 + 8, "YOUR MODULATION PRESETS", 10.5f);
    text_field(ui, "##modpresetname", NAME_HINT, state.mod_preset_name,
               {user, c.y0 + 20, c.x1 - 100, c.y0 + 46}, 12.0f, v2(6, 5));
    // SAVE needs a name that is more than white space and at least one route. The button is drawn
    // either way, so `lit` is tested again with the click below.
    const bool lit = !fw::trim_white_space(state.mod_preset_name).empty() && !work.routes.empty();
    // The name is cleared only when the save reports success; after a failed write it stays in the
    // field for another try.
    if (mod_chip_button(ui, state, {c.x1 - 92, c.y0 + 20, c.x1, c.y0 + 46}, "SAVE", lit, theme[ACCENT_2])
            .clicked &&
        lit && save_mod_preset(state, state.mod_preset_name, work))
        state.mod_preset_name.clear();

    // A star or a save above may just have written a file, so a second refresh lets the list below
    // show a new preset in this same frame.
    refresh_mod_preset_files(state.mod_preset_files);
    const std::vector<ModPreset>& mine = state.mod_preset_files.presets.items;
    user_list(ui, state, {user, c.y0 + 56, c.x1, c.y1 - 40}, mine, choices);
    // Runs after the list is drawn, with a copied name; `mine` is not read again after this point.
    if (choices.remove) delete_mod_preset(state, *choices.remove);

    if (state.mod_undo_load) {
        const ControlRect undo{user, c.y1 - 30, user + 180, c.y1 - 2};
        draw_fit_text(ui_painter(ui), user + 190, undo.cy(), {0, 1}, "back to the modulation you had before",
                      {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM], c.x1 - user - 190);
        if (mod_chip_button(ui, state, undo, "UNDO LOAD", false, theme[HIGHLIGHT]).clicked) {
            // Taking the value out empties the slot, so the button is gone from the next frame.
            // The configuration being replaced is not kept, so there is no redo, and only `work`
            // goes back: switches turned on by the load stay on.
            work = *std::exchange(state.mod_undo_load, std::nullopt);
            state.last_mod_source.clear();
        }
    }
    // Coming after the undo block, a load fills the undo slot too late for this frame, and UNDO
    // LOAD appears in the next one.
    if (choices.load) load_mod_preset(state, setter, work, *choices.load);
}

}  // namespace keld
