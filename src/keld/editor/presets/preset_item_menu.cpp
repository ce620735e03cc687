/*
 * Draws the menu of one user preset in one of three modes and runs the action chosen there. The
 * mode lives in state.preset_item_menu, so a click that changes it shows its new content on the
 * next call. Rename and delete each end in a pair of buttons whose answer comes back as a
 * DialogChoice, and a confirm calls the matching file action. The menu never removes itself: it
 * only sets `close` to true, so the caller has to start it at false and act on it.
 */
#include "keld/editor/presets/preset_item_menu.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/text_wrap.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/presets/preset_item_actions.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr FitFont MENU_NAME_FONT{FontFamily::Proportional, 13.0f};
constexpr float QUESTION_SIZE = 12.0f, QUESTION_LINE = 16.0f;
constexpr float MENU_FIELD_TEXT_SIZE = 13.0f, FIELD_MARGIN_X = 6.0f, FIELD_MARGIN_Y = 4.0f;
constexpr std::string_view EXPORT_PRESET_HINT =
    "Save just this preset as an .ztkeld file to send to an artist or another studio (they import it in "
    "PRESETS > PACKS)";
// The gap between the two buttons of a row: each is half the width less this.
constexpr float PAIR_INSET = 4.0f;

DialogChoice button_pair(const Ui& ui, float x, float y, float width, std::string_view left,
                         std::string_view right, Rgba left_color) {
    // At a width of 200 each button is 96 wide and the right one starts at x + 104, which leaves a
    // gap of 8.
    const float w = width / 2 - PAIR_INSET;
    // Both buttons are drawn before returning, so a click on the left one does not drop the right
    // one for a frame.
    DialogChoice choice = DialogChoice::none;
    if (button_at(ui, {x, y, x + w, y + ITEM_MENU_ROW_H}, left, true, left_color).clicked)
        choice = DialogChoice::confirm;
    if (button_at(ui, {x + width - w, y, x + width, y + ITEM_MENU_ROW_H}, right, false, {}).clicked)
        choice = DialogChoice::cancel;
    return choice;
}

// The rename field, as wide as the menu; true when Enter was pressed in it. It takes the
// keyboard while nothing else holds it, so typing starts at once.
bool rename_field(const Ui& ui, const ControlRect& rect, std::string& text) {
    ImFont* font = editor_font(ui.fonts, MENU_FIELD_TEXT_SIZE).font;
    // Pushed only when there is a font, and popped under the same test below, as Dear ImGui needs
    // each push matched by a pop.
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, v2(FIELD_MARGIN_X, FIELD_MARGIN_Y));
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    // The focus call applies to the next widget, so it has to stay ahead of InputText. The test
    // keeps it from taking the keyboard from an item in use.
    if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
    // With this flag the result is true on Enter, not on each edit.
    const bool entered = ImGui::InputText("##rename preset", &text, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
    return entered;
}

// The delete question wrapped to the menu; returns its height.
float delete_question(const Ui& ui, float x, float y, float width, std::string_view name) {
    const std::string text = fmt::format("Delete \"{}\"? This can't be undone.", name);
    ImFont* font = editor_font(ui.fonts, QUESTION_SIZE).font;
    // Wrapping and drawing below both dereference the font, so the current one stands in when the
    // lookup gives none.
    if (font == nullptr) font = ImGui::GetFont();
    const float size = QUESTION_SIZE * ui.fonts.font_scale;
    // Wrapped with the font and size used for drawing, so the breaks fit the width. The lines are
    // views, so `text` has to live until they are drawn.
    const std::vector<std::string_view> lines = wrap_at_spaces(*font, size, text, width);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ImU32 color = im_color(current_palette()[TEXT]);
    float line_y = y;
    for (const std::string_view line : lines) {
        dl.AddText(font, size, v2(x, line_y), color, line.data(), line.data() + line.size());
        line_y += QUESTION_LINE;
    }
    // Three lines give 48, which the caller uses to place the buttons.
    return line_y - y;
}

}  // namespace

DialogChoice rename_preset_dialog(const Ui& ui, float x, float y, float width, bool enter) {
    const DialogChoice clicked =
        button_pair(ui, x, y, width, "RENAME", "CANCEL", current_palette()[ACCENT_1]);
    // The buttons are drawn first even when Enter was pressed, so the row stays in place; Enter
    // wins over a click on CANCEL in the same frame.
    return enter ? DialogChoice::confirm : clicked;
}

DialogChoice delete_preset_dialog(const Ui& ui, float x, float y, float width) {
    return button_pair(ui, x, y, width, "YES, DELETE", "NO, KEEP IT", current_palette()[ACCENT_2]);
}

float preset_item_menu(const Ui& ui, EditorState& state, float x, float y, float width, bool& close) {
    if (!state.preset_item_menu) return 0.0f;
    // A reference into the optional, not to be used once the state's menu has been reset.
    PresetItemMenu& menu = *state.preset_item_menu;
    const Theme theme = current_palette();
    draw_fit_text(ui_painter(ui), x, y + ITEM_MENU_NAME_H / 2, {0, 1}, menu.name, MENU_NAME_FONT, theme[TEXT],
                  width);
    float row_y = y + ITEM_MENU_NAME_H + ITEM_MENU_GAP;
    // Hands out the current top and moves row_y past the height and a gap, so the order of calls
    // is the order on screen.
    const auto next_row = [&](float height) {
        const float top = row_y;
        row_y += height + ITEM_MENU_GAP;
        return top;
    };
    const auto row = [&] {
        const float top = next_row(ITEM_MENU_ROW_H);
        return ControlRect{x, top, x + width, top + ITEM_MENU_ROW_H};
    };

    switch (menu.mode) {
        case ITEM_MENU_RENAME: {
            const float field_y = next_row(ITEM_MENU_FIELD_H);
            const bool enter =
                rename_field(ui, {x, field_y, x + width, field_y + ITEM_MENU_FIELD_H}, menu.rename_text);
            const DialogChoice choice = rename_preset_dialog(ui, x, next_row(ITEM_MENU_ROW_H), width, enter);
            if (choice == DialogChoice::cancel) close = true;
            if (choice == DialogChoice::confirm) {
                // The name and text are copied: a rename may close the menu they live in.
                const std::string old_name = menu.name, typed = menu.rename_text;
                // A refusal keeps the menu open with the typed text, so another name can be tried;
                // unchanged, renamed and failed all close it.
                if (rename_user_preset(state, old_name, typed) != RenameOutcome::refused) close = true;
            }
            break;
        }
        case ITEM_MENU_DELETE: {
            // The question is drawn at the current row_y while the argument is worked out; only
            // then does its height move row_y on.
            next_row(delete_question(ui, x, row_y, width, menu.name));
            const DialogChoice choice = delete_preset_dialog(ui, x, next_row(ITEM_MENU_ROW_H), width);
            if (choice == DialogChoice::confirm) {
                const std::string name = menu.name;
                // The result is not needed here: the action logs what happened, and the menu
                // closes either way.
                delete_user_preset(state, name);
            }
            if (choice != DialogChoice::none) close = true;
            break;
        }
        // Any mode other than rename and delete shows the three plain entries.
        default: {
            if (button_at(ui, row(), "Rename...", false, {}).clicked) {
                menu.mode = ITEM_MENU_RENAME;
                // The field starts with the present name, so pressing Enter at once counts as
                // unchanged and just closes the menu.
                menu.rename_text = menu.name;
            }
            const ControlResponse exported = button_at(ui, row(), "Export as a file", false, {});
            if (exported.hovered) state.hint = EXPORT_PRESET_HINT;
            if (exported.clicked) {
                const std::string name = menu.name;
                export_user_preset(state, name);
                close = true;
            }
            if (button_at(ui, row(), "Delete...", false, {}).clicked) menu.mode = ITEM_MENU_DELETE;
            break;
        }
    }
    // Drops the gap after the last row: the plain entries give the name's height, three rows and
    // three gaps.
    return row_y - ITEM_MENU_GAP - y;
}

}  // namespace keld
