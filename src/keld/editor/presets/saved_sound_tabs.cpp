#include "keld/editor/presets/saved_sound_tabs.h"

#include <optional>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/presets/artist_actions.h"
#include "keld/editor/presets/load_preset.h"
#include "keld/editor/presets/preset_item_menu.h"
#include "keld/editor/presets/preset_row.h"
#include "keld/editor/presets/presets_page_layout.h"
#include "keld/editor/presets/user_preset_actions.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/floating_window.h"
#include "keld/editor/toolkit/learnable.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/presets/preset_page_rows.h"
#include "keld/presets/user_list_edits.h"

namespace keld {

// Index
// - [SECTION] Name field
// - [SECTION] User tab
// - [SECTION] The menu of a user preset
// - [SECTION] Artists tab

namespace {

constexpr float FIELD_LEFT = 16.0f, FIELD_W = 260.0f, FIELD_H = 32.0f;
constexpr float SAVE_LEFT = 284.0f;
constexpr float LIST_TOP = 44.0f;  // below the name field's row
constexpr float FIELD_TEXT_SIZE = 13.0f, FIELD_MARGIN = 8.0f;
constexpr float EMPTY_TEXT_SIZE = 13.0f;

// The menu of a user preset: 250 wide, 4 right of and below where it opened, 8 inside its frame.
constexpr float MENU_W = 250.0f, MENU_OFFSET = 4.0f, MENU_PAD = 8.0f, MENU_RADIUS = 6.0f, MENU_OUTLINE = 1.5f;
// Its height as last drawn: the frame is sized before the body says how tall it is.
constexpr std::string_view MENU_HEIGHT_KEY = "ztkeld_preset_menu_h";
constexpr float MENU_FIRST_HEIGHT = ITEM_MENU_NAME_H + 2 * (ITEM_MENU_GAP + ITEM_MENU_ROW_H);

// The artist rows' delete button: 18 x 18, 22 in from the right edge and 4 down.
constexpr float DELETE_SIZE = 18.0f, DELETE_RIGHT = 22.0f, DELETE_TOP = 4.0f, DELETE_TEXT = 11.0f;

constexpr std::string_view ARTIST_NOTE = "Stores the artist's key, full chain and all 4 scenes.";
constexpr std::string_view ARTIST_DESCRIPTION = "Artist profile: key + chain + scenes";
constexpr std::string_view NO_ARTISTS =
    "No artist profiles yet: set up an artist's sound and key, then save it here.";

// A press of either button this frame.
bool pressed_now() {
    return ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
}

}  // namespace

// [SECTION] Name field

void preset_page_name_field(const Ui& ui, const char* id, std::string_view hint, std::string& text,
                            const ControlRect& rect) {
    ImFont* font = editor_font(ui.fonts, FIELD_TEXT_SIZE).font;
    if (font != nullptr) ImGui::PushFont(font);
    // The frame is 32 high: the text's margin above and below makes up the rest.
    const float text_h = font != nullptr ? FIELD_TEXT_SIZE * ui.fonts.font_scale : ImGui::GetFontSize();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        v2(FIELD_MARGIN, std::max(0.0f, (rect.height() - text_h) / 2)));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(current_palette()[TEXT_DIM]));
    ImGui::SetCursorScreenPos(v2(rect.x0, rect.y0));
    ImGui::SetNextItemWidth(rect.width());
    ImGui::InputTextWithHint(id, std::string(hint).c_str(), &text);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (font != nullptr) ImGui::PopFont();
}

// [SECTION] User tab

namespace {

// What the rows asked for: a load, or the menu of a preset opened where the pointer is.
struct UserRowRequests {
    std::optional<std::string> load;
    std::optional<PresetItemMenu> menu;
};

void user_preset_rows(const Ui& ui, EditorState& state, std::span<const UserPreset* const> rows,
                      const ControlRect& canvas, std::string_view current, UserRowRequests& requests) {
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const std::string& name = rows[n]->name;
        const ControlRect cell = preset_grid_cell(n, canvas.width(), canvas.x0, canvas.y0);
        if (preset_row_button(ui, cell, name, USER_PRESET_DESCRIPTION, name == current, state))
            requests.load = name;
        if (!ImGui::IsItemHovered()) continue;
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
            // The right-click is the menu's, not MIDI learn's.
            clear_learn_candidate(ui);
            const ImVec2 p = ImGui::IsMousePosValid() ? ImGui::GetIO().MousePos : v2(cell.cx(), cell.cy());
            requests.menu = PresetItemMenu{
                .name = name, .anchor_x = p.x, .anchor_y = p.y, .mode = ITEM_MENU_LIST, .rename_text = name};
        }
        // The row's own text says only "User preset": the right-click is worth saying instead.
        if (state.hint.empty() || state.hint.starts_with("Click") ||
            state.hint == fmt::format("{} \u2014 {}", name, USER_PRESET_DESCRIPTION))
            state.hint = fmt::format("{}: click to load \u00B7 right-click to rename or delete", name);
    }
}

// [SECTION] The menu of a user preset

// The open menu in a frame of its own; closed when it says so, on Escape, or on a press outside
// it while it does not ask whether to delete. Not in the frame it opened: that press is outside.
void user_preset_menu(const Ui& ui, EditorState& state, bool opened_now) {
    if (!state.preset_item_menu) return;
    ImGuiStorage& memory = toolkit_memory();
    const ImGuiID height_key = combine_id(0, MENU_HEIGHT_KEY);
    const float body_h = memory.GetFloat(height_key, MENU_FIRST_HEIGHT);
    const float x = state.preset_item_menu->anchor_x + MENU_OFFSET,
                y = state.preset_item_menu->anchor_y + MENU_OFFSET;
    const ControlRect box{x, y, x + MENU_W, y + body_h + 2 * MENU_PAD};
    bool close = false;
    floating_window("##user preset menu", box, [&] {
        const Theme theme = current_palette();
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[PANELS_RAISED]), MENU_RADIUS);
        dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[EDGES]), MENU_RADIUS, 0,
                   MENU_OUTLINE);
        const float drawn =
            preset_item_menu(ui, state, x + MENU_PAD, y + MENU_PAD, MENU_W - 2 * MENU_PAD, close);
        memory.SetFloat(height_key, drawn);
    });
    if (opened_now || !state.preset_item_menu) return;
    const bool confirming = state.preset_item_menu->mode == ITEM_MENU_DELETE;
    if (close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) ||
        (pressed_now() && !confirming && !box.contains(ImGui::GetIO().MousePos)))
        state.preset_item_menu.reset();
}

}  // namespace

void user_tab(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page,
              std::string_view current) {
    preset_page_name_field(ui, "##username", "Name your preset\u2026", state.user_name_text,
                           own_tab_rect(page, FIELD_LEFT, 0, FIELD_W, FIELD_H));
    if (themed_button(ui, combine_id(area_id(), "psaveuser"), own_tab_rect(page, SAVE_LEFT, 0, 170, FIELD_H),
                      "SAVE CURRENT SOUND", false, {})
            .clicked) {
        std::string name(fw::trim_white_space(state.user_name_text));
        if (name.empty()) name = default_user_preset_name(state.user_presets);
        save_user_preset(state, name);
        state.user_name_text.clear();
    }

    const std::string needle = fw::lower_full(state.preset_search);
    const PresetListFilter filter{needle, state.tag_chip, state.tag_cache};
    std::vector<const UserPreset*> rows;
    for (const UserPreset& p : state.user_presets)
        if (user_preset_match(p, filter)) rows.push_back(&p);
    UserRowRequests requests;
    // No message for an empty list (the field above says what to do), and no empty scroll area.
    if (!rows.empty())
        scroll_area_with_max_height(ui, own_tab_list_area(page, LIST_TOP), preset_grid_height(rows.size()),
                                    [&](const Ui& inner, const ControlRect& canvas) {
                                        user_preset_rows(inner, state, rows, canvas, current, requests);
                                    });
    if (requests.menu) state.preset_item_menu = std::move(requests.menu);
    user_preset_menu(ui, state, requests.menu.has_value());
    if (requests.load) {
        // A preset picked here ends the trying: the sound from before it is no longer offered.
        state.audition.reset();
        load_preset_by_name(state, setter, *requests.load);
    }
}

// [SECTION] Artists tab

void artists_tab(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& page) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    preset_page_name_field(ui, "##artistname", "Artist name\u2026", state.artist_name_text,
                           own_tab_rect(page, FIELD_LEFT, 0, FIELD_W, FIELD_H));
    if (themed_button(ui, combine_id(area_id(), "psaveartist"),
                      own_tab_rect(page, SAVE_LEFT, 0, 200, FIELD_H), "SAVE AS ARTIST PROFILE", false, {})
            .clicked &&
        !fw::trim_white_space(state.artist_name_text).empty()) {
        save_artist_profile(state, state.artist_name_text);
        state.artist_name_text.clear();
    }
    painter_fit_text(painter, page.x0 + 494, page.y0 + OWN_TAB_TOP + FIELD_H / 2, {0, 1}, ARTIST_NOTE,
                     {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);

    const ControlRect list = own_tab_list_area(page, LIST_TOP);
    if (state.artists.empty()) {
        painter_fit_text(painter, list.cx(), list.cy(), {1, 1}, NO_ARTISTS,
                         {FontFamily::Proportional, EMPTY_TEXT_SIZE}, theme[TEXT_DIM]);
        return;
    }
    std::optional<std::size_t> load, remove;
    scroll_area_with_max_height(
        ui, list, artist_grid_height(state.artists.size()), [&](const Ui& inner, const ControlRect& canvas) {
            const ImGuiID base = combine_id(area_id(), "artist");
            for (std::size_t n = 0; n < state.artists.size(); ++n) {
                const std::string& name = state.artists[n].name;
                const ControlRect cell = artist_grid_cell(n, canvas.width(), canvas.x0, canvas.y0);
                // Before the row: over the "x", the row underneath is not hovered.
                const ControlRect x{cell.x1 - DELETE_RIGHT, cell.y0 + DELETE_TOP,
                                    cell.x1 - DELETE_RIGHT + DELETE_SIZE, cell.y0 + DELETE_TOP + DELETE_SIZE};
                const ControlResponse del = control_response(
                    combine_id(combine_id(base, static_cast<std::int32_t>(n)), "x"), x, Sense::Click);
                if (preset_row_button(inner, cell, name, ARTIST_DESCRIPTION, false, state)) load = n;
                painter_fit_text(ui_painter(inner), x.cx(), x.cy(), {1, 1}, "x",
                                 {FontFamily::Proportional, DELETE_TEXT}, theme[TEXT_DIM]);
                if (del.hovered) state.hint = "Delete";
                if (del.clicked) remove = n;
            }
        });
    // After the list, which views it.
    if (remove) {
        delete_artist_profile(state, *remove);
    } else if (load) {
        load_artist_profile(state, setter, *load);
    }
}

}  // namespace keld
