/*
 * Builds one column of mic choice afresh each frame from the search text kept in the editor state
 * and the current choice passed in. mic_picker edits the search text first, then draws the name
 * line, the setting row if there is one, and the list filtered by that text. setting_row and
 * list_rows write into the same MicPickerResult as mic_picker, so when two of them report in one
 * frame, the one that runs later replaces the earlier hover text or pick. A click is only reported
 * back and `current` stays fixed through the frame.
 */
#include "keld/editor/panels/mic_picker.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "keld/assistant/mic_list.h"
#include "keld/assistant/mic_texts.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/mic_actions.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/scroll_area.h"

namespace keld {

namespace {

constexpr float SEARCH_HEIGHT = 24.0f, SEARCH_TEXT = 11.5f, SEARCH_MARGIN_X = 6.0f, SEARCH_MARGIN_Y = 4.0f;
constexpr float CURRENT_Y = 35.0f, CURRENT_TEXT = 12.0f;
// Vertical values here and below are offsets from the column's top edge. The setting row ends at
// 67, so the list starts at 72 when that row is shown; without it the list moves up to 48, just
// under the MY MIC button's bottom at 45.
constexpr float MY_MIC_WIDTH = 94.0f, MY_MIC_TOP = 25.0f, MY_MIC_BOTTOM = 45.0f;
constexpr float SETTING_TOP = 47.0f, SETTING_BOTTOM = 67.0f, ARROW_WIDTH = 22.0f, ARROW_LEFT = 50.0f;
constexpr float LIST_TOP = 48.0f, LIST_TOP_WITH_SETTING = 72.0f, LIST_INSET = 3.0f;
constexpr float HEADING_HEIGHT = 18.0f, ITEM_HEIGHT = 21.0f;
constexpr float LEFT_SHARE = 0.62f, RIGHT_SHARE = 0.36f;
constexpr std::uint8_t SELECTED_ALPHA = 60;
constexpr float UNSELECTED_SHADE = 0.9f;

// Indexed by column with the source first, as is LIST_IDS. An index past 1 would read outside both
// arrays, which is why mic_picker narrows the column before anything uses it.
constexpr std::array<const char*, 2> SEARCH_HINTS{"Search your mic\u2026 (SM58, AT2020, Yeti)",
                                                  "Search the mic you want\u2026 (U87, C12, SM7B)"};
constexpr std::array<std::string_view, 2> LIST_IDS{"mic_from_list", "mic_to_list"};

// Scales the colour but keeps its alpha. The result is cut to a whole number, not rounded (201 at
// 0.5 gives 100), and k has to stay within 0 to 1 so that the product fits a byte.
Rgba shaded(Rgba c, float k) noexcept {
    const auto s = [k](std::uint8_t v) { return static_cast<std::uint8_t>(static_cast<float>(v) * k); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

void search_box(const Ui& ui, std::string& text, const ControlRect& r, std::uint8_t column) {
    ImFont* font = editor_font(ui.fonts, SEARCH_TEXT, false).font;
    // With no font for this size the current one stays in use, and the pop at the end is skipped
    // under the same test so that ImGui's font stack stays balanced.
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, v2(SEARCH_MARGIN_X, SEARCH_MARGIN_Y));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    ImGui::SetCursorScreenPos(v2(r.x0, r.y0));
    ImGui::SetNextItemWidth(r.width());
    // The "##" labels draw nothing but give each column its own ImGui id; with a shared id the two
    // fields would share focus and editing state.
    ImGui::InputTextWithHint(column == MIC_SOURCE ? "##mic_from_search" : "##mic_to_search",
                             SEARCH_HINTS[column], &text);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
    // Runs straight after the edit, so the list built later in the same frame already filters with
    // the capped text.
    cap_mic_search(text);
}

// The SETTING row of a listed mic with two settings or more.
void setting_row(const Ui& ui, const ControlRect& r, std::uint8_t column, const MicChoice& current,
                 std::size_t count, MicPickerResult& out) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float top = r.y0 + SETTING_TOP, bottom = r.y0 + SETTING_BOTTOM;
    painter_fit_text(painter, r.x0 + 2, (top + bottom) / 2, {0, 1}, "SETTING",
                     {FontFamily::Proportional, 9.5f}, theme[TEXT_DIM]);
    const ControlResponse back =
        button_at(ui, {r.x0 + ARROW_LEFT, top, r.x0 + ARROW_LEFT + ARROW_WIDTH, bottom}, "\u25C0", false, {});
    const ControlResponse next = button_at(ui, {r.x1 - ARROW_WIDTH, top, r.x1, bottom}, "\u25B6", false, {});
    const ControlRect field{r.x0 + ARROW_LEFT + ARROW_WIDTH + 4, top, r.x1 - ARROW_WIDTH - 4, bottom};
    const ControlResponse middle =
        control_response(combine_id(combine_id(area_id(), "mic_setting"), column), field, Sense::Click);
    const MicModel& row = *listed_mic(current);
    // `sw` counts from 0 and is shown from 1: setting 1 of 3 reads "(2/3)".
    draw_fit_text_owned(
        painter, field.cx(), field.cy(), {1, 1},
        fmt::format("{}  ({}/{})", setting_name(row.variants[current.sw]), current.sw + 1, count),
        {FontFamily::Proportional, 10.5f}, theme[TEXT], field.width());
    if (back.hovered || next.hovered || middle.hovered) out.info = setting_hover_text(current, column);
    if (back.clicked) out.picked = MicChoice{current.type, current.db, step_setting(current.sw, count, -1)};
    // A click on the name in the middle steps forward just as the right arrow does. Type and db
    // are carried over, so only the setting changes.
    if (next.clicked || middle.clicked)
        out.picked = MicChoice{current.type, current.db, step_setting(current.sw, count, +1)};
}

void list_rows(const Ui& ui, const ControlRect& canvas, std::span<const MicListRow> rows, std::uint8_t column,
               const MicChoice& current, Rgba accent, MicPickerResult& out) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    ImDrawList& dl = *painter.draw_list;
    // Used to skip rows that lie wholly outside the visible part of the list.
    const ImVec2 clip_min = dl.GetClipRectMin(), clip_max = dl.GetClipRectMax();
    float y = canvas.y0;
    for (const MicListRow& row : rows) {
        const float h = row.kind == MicListRow::Kind::Heading ? HEADING_HEIGHT : ITEM_HEIGHT;
        const ControlRect r{canvas.x0, y, canvas.x1, y + h};
        // Advances before the visibility test, so a skipped row still takes up its height;
        // otherwise the rows after it would slide up. Skipped rows also register no control.
        y += h;
        if (r.y1 < clip_min.y || r.y0 > clip_max.y) continue;  // scrolled out of sight
        if (row.kind == MicListRow::Kind::Heading) {
            painter_fit_text(painter, r.x0 + 4, r.cy(), {0, 1}, row.text, {FontFamily::Proportional, 9.5f},
                             theme[TEXT_DIM]);
            continue;
        }
        // Mic rows and other rows each have their own index, so mics are shifted by 1000 to keep
        // ids apart: mic 5 gets 1005 while another row with index 5 gets 5. This holds while the
        // other indexes stay below 1000.
        const auto key =
            static_cast<std::int32_t>(row.kind == MicListRow::Kind::Mic ? 1000 + row.index : row.index);
        const ControlResponse resp =
            control_response(combine_id(combine_id(area_id(), "mic_row"), key), r, Sense::Click);
        const bool selected = mic_row_selected(row, current);
        if (selected)
            dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(with_alpha(accent, SELECTED_ALPHA)),
                             4.0f);
        else if (resp.hovered)
            dl.AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), im_color(theme[HOVER]), 4.0f);
        auto [left, right] = mic_row_texts(row, column);
        draw_fit_text_owned(
            painter, r.x0 + 6, r.cy(), {0, 1}, std::move(left), {FontFamily::Proportional, 11.5f},
            selected ? theme[TEXT] : shaded(theme[TEXT], UNSELECTED_SHADE), r.width() * LEFT_SHARE);
        draw_fit_text_owned(painter, r.x1 - 6, r.cy(), {2, 1}, std::move(right),
                            {FontFamily::Proportional, 9.5f}, theme[TEXT_DIM], r.width() * RIGHT_SHARE);
        // Worked out once for both uses, so the hover text describes exactly the choice that a
        // click on this row would return.
        const MicChoice would = mic_row_pick(row, current);
        if (resp.hovered) out.info = mic_info_text(would, column);
        if (resp.clicked) out.picked = would;
    }
}

// Has to add the same heights that list_rows steps by, or the scroll range would not match the
// drawn rows. One heading and three items give 18 + 3 * 21 = 81.
float rows_height(std::span<const MicListRow> rows) noexcept {
    float h = 0.0f;
    for (const MicListRow& row : rows)
        h += row.kind == MicListRow::Kind::Heading ? HEADING_HEIGHT : ITEM_HEIGHT;
    return h;
}

}  // namespace

MicPickerResult mic_picker(const Ui& ui, EditorState& state, const ControlRect& r, std::uint8_t column,
                           const MicChoice& current, Rgba accent) {
    column = column == MIC_SOURCE ? MIC_SOURCE : MIC_TARGET;
    MicPickerResult out;
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    // A reference, so what is typed stays in the editor state between frames, separately for each
    // column.
    std::string& search = state.mic_search[column];
    search_box(ui, search, {r.x0, r.y0, r.x1, r.y0 + SEARCH_HEIGHT}, column);

    // The source column leaves 94 + 6 for the MY MIC button: in a column 300 wide the name gets
    // 200 there and 296 in the target column.
    const float current_width = r.width() - (column == MIC_SOURCE ? MY_MIC_WIDTH + 6 : 4);
    // Setting 0 is passed whatever the current one is, so this line reads the same while the
    // setting row steps through a mic's settings.
    const std::string name = mic_choice_name({current.type, current.db, 0}, column);
    draw_fit_text_owned(painter, r.x0 + 2, r.y0 + CURRENT_Y, {0, 1}, "\u25B6 " + name,
                        {FontFamily::Proportional, CURRENT_TEXT}, accent, current_width);
    const ControlRect current_rect{r.x0, r.y0 + CURRENT_Y - 9, r.x0 + current_width, r.y0 + CURRENT_Y + 9};
    // The test on the left comes first, so a choice that is not a listed mic gets no hover area
    // here.
    if (listed_mic(current) &&
        control_response(combine_id(combine_id(area_id(), "mic_current"), column), current_rect, Sense::Hover)
            .hovered)
        out.info = mic_info_text(current, column);

    if (column == MIC_SOURCE) {
        // Comes before is_my_mic, which answers from the same state.
        read_my_mic_once(state);
        const bool mine = is_my_mic(state, current);
        const ControlResponse b =
            button_at(ui, {r.x1 - MY_MIC_WIDTH, r.y0 + MY_MIC_TOP, r.x1, r.y0 + MY_MIC_BOTTOM},
                      my_mic_caption(mine), mine, theme[ACCENT_2]);
        if (b.hovered) out.info = std::string(my_mic_hover(mine));
        if (b.clicked) my_mic_click(state, current);
    }

    const std::size_t settings = mic_variant_count(current.db);
    const bool setting_shown = settings >= 2;
    if (setting_shown) setting_row(ui, r, column, current, settings, out);

    const ControlRect box{r.x0, r.y0 + (setting_shown ? LIST_TOP_WITH_SETTING : LIST_TOP), r.x1, r.y1};
    painter.draw_list->AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[SCREENS]), 6.0f);
    const ControlRect inner{box.x0 + LIST_INSET, box.y0 + LIST_INSET, box.x1 - LIST_INSET,
                            box.y1 - LIST_INSET};
    const std::vector<MicListRow> rows = mic_list_rows(column, search);
    // The callback captures `rows` and `out` by reference, so it has to run before this call
    // returns; `out` is handed back right after.
    scroll_area_with_max_height(ui, inner, rows_height(rows), LIST_IDS[column],
                                [&](const Ui& u, const ControlRect& canvas) {
                                    list_rows(u, canvas, rows, column, current, accent, out);
                                });
    return out;
}

}  // namespace keld
