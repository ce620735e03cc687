/*
 * Lays out the section preset popup anew each frame and turns clicks and typing into fields of
 * SectionBrowserIo, which the caller acts on after the call. section_preset_browser runs in a
 * fixed order: frame, header buttons, INIT, tabs, search field, grid. The order carries data: the
 * tabs write io.tab and the search field writes io.search before the entries are gathered from
 * both. User entries are known only by their index in the stored list, so the view's lists must
 * all come from the same state of that list.
 */
#include "keld/editor/presets/section_preset_browser.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "platform/text.h"

namespace keld {

namespace {

constexpr FitFont TITLE_FONT{FontFamily::Proportional, 13.0f};
constexpr FitFont EMPTY_FONT{FontFamily::Proportional, 11.0f};
constexpr FitFont DELETE_FONT{FontFamily::Proportional, 10.0f};
constexpr float BROWSER_SEARCH_TEXT_SIZE = 11.5f, NAME_TEXT_SIZE = 11.0f;
constexpr float FIELD_MARGIN_X = 6.0f, FIELD_MARGIN_Y = 4.0f;
constexpr std::string_view BROWSER_SEARCH_HINT =
    "Search every category\u2026 (warm, wide, dark, female, 7 voices\u2026)";
constexpr std::string_view NAME_HINT = "Name this sound\u2026";
// The user entries' delete mark: 14 x 15, 18 from the cell's right edge, 4 below its top.
constexpr float DELETE_W = 14.0f, DELETE_H = 15.0f, DELETE_RIGHT = 18.0f, DELETE_TOP = 4.0f;

// Shared by the search and the name field. The result is ImGui's and depends on `flags`: with None
// it is true on an edit, which the search field ignores; with EnterReturnsTrue it is true on
// Enter. `id` must differ between fields of one window, since ImGui keeps the editing state under
// it.
bool text_field(const Ui& ui, const ControlRect& rect, const char* id, std::string_view hint, float size,
                std::string& text, ImGuiInputTextFlags flags) {
    ImFont* font = editor_font(ui.fonts, size, false).font;
    // Without a font the current one stays in use. The pop below repeats this test, because
    // ImGui's font stack has to balance.
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(FIELD_MARGIN_X, FIELD_MARGIN_Y));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    // ImGui reads the hint as a C string, so `hint` must end in a zero; both constants do, being
    // views of whole literals.
    const bool entered = ImGui::InputTextWithHint(id, hint.data(), &text, flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
    return entered;
}

}  // namespace

float section_grid_height(std::size_t entries) noexcept {
    // Adding the columns less one before dividing rounds up: 7 entries give (7 + 2) / 3 = 3 rows,
    // 81 points, and no entries give 0.
    return SECTION_GRID_ROW * static_cast<float>((entries + SECTION_GRID_COLUMNS - 1) / SECTION_GRID_COLUMNS);
}

// `tab` must be below categories.size() + 2; it is not checked here. The counts ignore the search
// text, so they stay put while the user types.
std::string section_tab_label(const SectionBrowserView& view, std::size_t tab) {
    if (tab == 0) return fmt::format("ALL  ({})", view.factory_count + view.user_sorted.size());
    if (tab == 1) return fmt::format("MY PRESETS  ({})", view.user_sorted.size());
    // Two fixed tabs come first, so tab 2 is categories[0].
    const SectionPresetCategory& c = view.categories[tab - 2];
    return fmt::format("{}  ({})", c.label, c.items.size());
}

void section_preset_search_field(const Ui& ui, const ControlRect& rect, std::string& text) {
    text_field(ui, rect, "##secsearch", BROWSER_SEARCH_HINT, BROWSER_SEARCH_TEXT_SIZE, text,
               ImGuiInputTextFlags_None);
}

bool section_preset_name_field(const Ui& ui, const ControlRect& rect, std::string& text) {
    return text_field(ui, rect, "##secname", NAME_HINT, NAME_TEXT_SIZE, text,
                      ImGuiInputTextFlags_EnterReturnsTrue);
}

void section_preset_tabs(const Ui& ui, const ControlRect& canvas, const SectionBrowserView& view,
                         SectionBrowserIo& io) {
    const Theme theme = current_palette();
    for (std::size_t k = 0; k < view.categories.size() + 2; ++k) {
        const float y = canvas.y0 + SECTION_TAB_STEP * static_cast<float>(k);
        const ControlRect rect{canvas.x0, y, canvas.x0 + SECTION_TAB_W, y + SECTION_TAB_H};
        // A skipped tab leaves the others in place, since y comes from k and not from the tab
        // before.
        if (!ImGui::IsRectVisible(v2(rect.x0, rect.y0), v2(rect.x1, rect.y1))) continue;
        const ControlResponse r =
            button_at(ui, rect, section_tab_label(view, k), io.tab == k, theme[k == 1 ? ACCENT_1 : ACCENT_3]);
        if (r.hovered && k >= 2) io.hint = std::string(view.categories[k - 2].group_name);
        if (r.clicked) io.tab = k;
    }
}

void section_preset_grid(const Ui& ui, const ControlRect& canvas, const SectionBrowserView& view,
                         std::span<const SectionPresetEntry> entries, float cell_width,
                         SectionBrowserIo& io) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const std::string lower_title = platform::ascii_lower(view.title);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Cells fill row by row: with cells 176 wide, entry 4 is in column 1 of row 1, 182 right
        // of and 27 below the canvas corner.
        const float x =
            canvas.x0 + (cell_width + SECTION_GRID_GAP) * static_cast<float>(i % SECTION_GRID_COLUMNS);
        const float y = canvas.y0 + SECTION_GRID_ROW * static_cast<float>(i / SECTION_GRID_COLUMNS);
        const ControlRect cell{x, y, x + cell_width, y + SECTION_GRID_CELL_H};
        // Only the rows in view are drawn: RACK lists over a thousand.
        if (!ImGui::IsRectVisible(v2(cell.x0, cell.y0), v2(cell.x1, cell.y1))) continue;
        const SectionPresetEntry& e = entries[i];
        const std::string_view name = section_entry_name(e, view.stored);
        const bool user = e.user.has_value();
        // The delete mark is no MIDI-learnable control: a controller must never delete presets.
        std::optional<ControlResponse> del;
        ControlRect mark{};
        if (user) {
            mark = {cell.x1 - DELETE_RIGHT, cell.y0 + DELETE_TOP, cell.x1 - DELETE_RIGHT + DELETE_W,
                    cell.y0 + DELETE_TOP + DELETE_H};
            // The id is built from the stored index, not the cell number, so a mark keeps its id
            // when a search or another tab moves its cell.
            del = control_response(
                combine_id(combine_id(area_id(), "delsec"), static_cast<std::int32_t>(*e.user)), mark,
                Sense::Click);
        }
        // The lit cell is found by name alone, so a factory and a user entry with the same name
        // are both lit.
        const ControlResponse r =
            button_at(ui, cell, name, name == view.current_name, theme[user ? ACCENT_1 : ACCENT_3]);
        if (r.hovered) {
            if (user) {
                io.hint = fmt::format("Your {} preset \"{}\"", lower_title, name);
            } else {
                // An entry without an item counts as zero controls set, which the hint words as "0
                // controls".
                const std::size_t n = e.item != nullptr ? e.item->pairs.size() : 0;
                io.hint = fmt::format("{}: {} control{} set \u00b7 the rest of {} goes to default", name, n,
                                      n == 1 ? "" : "s", lower_title);
            }
        }
        if (del) {
            // Painted after the cell's button, which would otherwise cover the mark.
            painter_fit_text(painter, mark.cx(), mark.cy(), {1, 1}, "x", DELETE_FONT,
                             theme[del->hovered ? HIGHLIGHT : TEXT_DIM]);
            if (del->clicked) {
                io.action = {SectionPresetAction::Kind::DeleteUser, nullptr, *e.user};
                // The mark lies on the cell, so one click may count for both. Leaving here keeps
                // the cell's own click from replacing the delete with an apply.
                continue;
            }
        }
        if (r.clicked)
            io.action = user ? SectionPresetAction{SectionPresetAction::Kind::ApplyUser, nullptr, *e.user}
                             : SectionPresetAction{SectionPresetAction::Kind::ApplyFactory, e.item, 0};
    }
}

void section_preset_browser(const Ui& ui, const ControlRect& area, const SectionBrowserView& view,
                            SectionBrowserIo& io) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    const float x = area.x0, y = area.y0, right = area.x1, bottom = area.y1;
    dl.PushClipRectFullScreen();  // the shadow reaches below the popup's own area
    dl.AddRectFilled(v2(x, y + 5.0f), v2(right, bottom + 5.0f), im_color(Rgba{0, 0, 0, 150}), 10.0f);
    dl.PopClipRect();
    dl.AddRectFilled(v2(x, y), v2(right, bottom), im_color(theme[PANELS]), 10.0f);
    dl.AddRect(v2(x, y), v2(right, bottom), im_color(theme[ACCENT_3]), 10.0f, 0, 1.5f);

    painter_fit_text(painter, x + 12.0f, y + 17.0f, {0, 1},
                     fmt::format("{} PRESETS  \u00b7  {}", view.title, view.factory_count + 1), TITLE_FONT,
                     theme[TEXT]);
    if (button_at(ui, {right - 76.0f, y + 6.0f, right - 8.0f, y + 28.0f}, "CLOSE", false, Rgba{}).clicked)
        io.close = true;
    // Enter in the field and a click on SAVE set the same flag, so both together still ask for one
    // save.
    if (section_preset_name_field(ui, {right - 410.0f, y + 5.0f, right - 190.0f, y + 29.0f}, io.name_text))
        io.save = true;
    const ControlResponse save =
        button_at(ui, {right - 184.0f, y + 5.0f, right - 88.0f, y + 29.0f}, "SAVE", false, Rgba{});
    if (save.hovered) io.hint = fmt::format("Save this {} sound as your own preset", view.title);
    if (save.clicked) io.save = true;

    const ControlResponse init =
        button_at(ui, {x + 10.0f, y + 36.0f, x + 174.0f, y + 60.0f}, "INIT  (all defaults)",
                  view.current_name == SECTION_INIT_NAME, theme[ACCENT_3]);
    if (init.hovered)
        io.hint = fmt::format(
            "INIT: every {} control back to its default, a clean start (power and dry / wet stay "
            "as they are)",
            view.title);
    // ApplyFactory with a null item is how INIT is told apart from a factory preset; the picker
    // tests for exactly that.
    if (init.clicked) io.action = {SectionPresetAction::Kind::ApplyFactory, nullptr, 0};

    const auto tab_rows = static_cast<float>(view.categories.size() + 2);
    // The canvas is as high as all tabs together, so 5 categories need 7 x 23 = 161 points. The
    // title in the id gives each section a scroll area of its own.
    scroll_area_with_max_height(
        ui, {x + 10.0f, y + 68.0f, x + 186.0f, bottom - 8.0f}, tab_rows * SECTION_TAB_STEP,
        fmt::format("secb_cats_{}", view.title),
        [&](const Ui& u, const ControlRect& canvas) { section_preset_tabs(u, canvas, view, io); });

    section_preset_search_field(ui, {x + 196.0f, y + 36.0f, right - 10.0f, y + 60.0f}, io.search);

    // Gathered only now, after the tabs and the search field had their chance to change io. The
    // vector must live until the grid is drawn, as the grid gets a view of it.
    const std::vector<SectionPresetEntry> entries =
        section_browser_entries(view.categories, view.user_sorted, view.stored, io.tab, io.search);
    if (entries.empty()) {
        painter_fit_text(painter, x + 200.0f, y + 80.0f, {0, 1},
                         section_browser_empty_text(io.tab, io.search), EMPTY_FONT, theme[TEXT_DIM]);
        return;
    }
    // In a popup 760 wide this gives (760 - 214) / 3 - 6 = 176. Rounding down keeps the three
    // columns from growing past the width they share.
    const float cell_width =
        std::floor((right - x - 214.0f) / static_cast<float>(SECTION_GRID_COLUMNS) - SECTION_GRID_GAP);
    // The tab number is part of the id as well, so tabs with lists of different length do not
    // share one scroll area.
    scroll_area_with_max_height(
        ui, {x + 196.0f, y + 68.0f, right - 8.0f, bottom - 8.0f}, section_grid_height(entries.size()),
        fmt::format("secb_grid_{}_{}", view.title, io.tab), [&](const Ui& u, const ControlRect& canvas) {
            section_preset_grid(u, canvas, view, entries, cell_width, io);
        });
}

}  // namespace keld
