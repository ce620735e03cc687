/*
 * Lays out and draws the two groups of chain rows and the name field, and turns clicks into
 * requests. chain_preset_content_height and chain_preset_list work out positions from the same
 * constants, so a change to the layout must reach both or the scroll range no longer fits the
 * rows. Hover text and requests leave through the reference parameters, which keep the caller's
 * values on frames without a hover or click.
 */
#include "keld/editor/presets/chain_preset_lists.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "keld/editor/core/palette.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/scroll_area.h"

namespace keld {

namespace {

constexpr float ROW_PITCH = 25.0f;
// Three points less than the pitch, which is the gap between neighbouring rows.
constexpr float ROW_HEIGHT = 22.0f;
constexpr float CONTENT_INSET = 4.0f;
constexpr float ROW_WIDTH_LESS = 22.0f;  // the rows leave room for the scroll bar
constexpr float DELETE_WIDTH = 28.0f;
// 34 less the 28 of the "X" leaves a gap of 6 between the two buttons.
constexpr float DELETE_ROOM = 34.0f;  // the name button leaves this for the "X" and a gap
constexpr float HEADING_BELOW = 12.0f;
constexpr float USER_ROWS_BELOW = 24.0f;
constexpr float NONE_YET_BELOW = 10.0f;
constexpr float FIELD_MARGIN = 6.0f;

ImGuiID row_id(std::string_view kind, std::size_t i) {
    // The kind keeps apart the ready-made rows, the user rows and their "X" buttons, which all
    // count from 0 and would otherwise share ids.
    return combine_id(combine_id(area_id(), kind), static_cast<std::int32_t>(i));
}

}  // namespace

float chain_preset_content_height(std::size_t ready, std::size_t user) noexcept {
    // At least one user row is counted, because the "None yet" line takes that place: 3 ready-made
    // chains and no user chain give 75 + 24 + 25 = 124.
    return static_cast<float>(ready) * ROW_PITCH + USER_ROWS_BELOW +
           static_cast<float>(std::max<std::size_t>(user, 1)) * ROW_PITCH;
}

void chain_preset_list(const Ui& ui, const ControlRect& list, std::span<const ChainListEntry> ready,
                       std::span<const ChainListEntry> user, std::string& hint,
                       std::optional<ChainLoadRequest>& load, std::optional<std::size_t>& remove) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    const float x = list.x0 + CONTENT_INSET;
    const float w = list.width() - ROW_WIDTH_LESS;
    for (std::size_t i = 0; i < ready.size(); ++i) {
        const float y = list.y0 + static_cast<float>(i) * ROW_PITCH;
        const ControlResponse r = themed_button(ui, row_id("chainready", i), {x, y, x + w, y + ROW_HEIGHT},
                                                ready[i].name, ready[i].has_copies, theme[ACCENT_2]);
        if (r.hovered) hint = ready[i].description;
        if (r.clicked) load = ChainLoadRequest{false, i};
    }

    // With 3 ready-made chains this is 75 below the top, so the heading sits at 87 and the first
    // user row starts at 99.
    const float ready_end = list.y0 + static_cast<float>(ready.size()) * ROW_PITCH;
    painter_fit_text(painter, x + CONTENT_INSET, ready_end + HEADING_BELOW, {0, 1}, USER_CHAINS_HEADING,
                     {FontFamily::Proportional, 10.0f}, theme[TEXT_DIM]);
    const float user_top = ready_end + USER_ROWS_BELOW;
    if (user.empty())
        painter_fit_text(painter, x + CONTENT_INSET, user_top + NONE_YET_BELOW, {0, 1}, NO_USER_CHAINS,
                         {FontFamily::Proportional, 10.5f}, theme[TEXT_DIM]);
    for (std::size_t i = 0; i < user.size(); ++i) {
        const float y = user_top + static_cast<float>(i) * ROW_PITCH;
        // The "X" first: over it, the name button underneath is not hovered.
        const ControlResponse del = themed_button(
            ui, row_id("chaindel", i), {x + w - DELETE_WIDTH, y, x + w, y + ROW_HEIGHT}, "X", false, {});
        const ControlResponse r =
            themed_button(ui, row_id("chainuser", i), {x, y, x + w - DELETE_ROOM, y + ROW_HEIGHT},
                          user[i].name, user[i].has_copies, theme[ACCENT_2]);
        if (del.clicked) remove = i;
        if (r.clicked) load = ChainLoadRequest{true, i};
    }
}

void chain_preset_scroll(const Ui& ui, const ControlRect& list, float content_height,
                         std::span<const ChainListEntry> ready, std::span<const ChainListEntry> user,
                         std::string& hint, std::optional<ChainLoadRequest>& load,
                         std::optional<std::size_t>& remove) {
    scroll_area_with_max_height(ui, list, content_height, [&](const Ui& inner, const ControlRect& canvas) {
        // The width comes from the visible list, not the canvas, so the rows and their "X" buttons
        // stay inside the view.
        chain_preset_list(inner, {canvas.x0, canvas.y0, canvas.x0 + list.width(), canvas.y1}, ready, user,
                          hint, load, remove);
    });
}

bool chain_name_field(const Ui& ui, std::string& text, const ControlRect& rect) {
    ImFont* font = editor_font(ui.fonts, 12.0f, false).font;
    if (font != nullptr) ImGui::PushFont(font);
    // Measured after the font is pushed, so the padding centres the text in the font actually
    // used: a 24-point field with a 12-point font gets 6 above and below.
    const float pad_y = std::max(0.0f, (rect.height() - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(FIELD_MARGIN, pad_y));
    // InputTextWithHint draws its hint in this colour.
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    // data() is enough here because the constant views a string literal, which ends in the null
    // that ImGui needs.
    const bool changed = ImGui::InputTextWithHint("##chainname", CHAIN_NAME_HINT.data(), &text);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    // Popped under the same test as the push, or ImGui's font stack would be left unbalanced.
    if (font != nullptr) ImGui::PopFont();
    return changed;
}

}  // namespace keld
