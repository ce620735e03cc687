/*
 * Draws the tab from top to bottom: the name field and export button, the folder line, then one
 * row per pack file or a message when there are none. The field edits pack_name_text in the editor
 * state, which the export reads and clears. Both kinds of button hand over to the pack actions; a
 * click on a row is only noted during drawing and carried out once the scroll area is done.
 */
#include "keld/editor/presets/packs_tab.h"

#include <filesystem>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/presets/pack_actions.h"
#include "keld/editor/presets/presets_page_layout.h"
#include "keld/editor/presets/saved_sound_tabs.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/user_files.h"

namespace keld {

namespace {

constexpr float PACK_FIELD_LEFT = 16.0f, PACK_FIELD_W = 260.0f, PACK_FIELD_H = 32.0f;
// The field ends at 16 + 260 = 276, so the export button at 284 leaves a gap of 8.
constexpr float EXPORT_LEFT = 284.0f, EXPORT_W = 230.0f;
constexpr float FOLDER_LINE_Y = 48.0f, PACK_LIST_TOP = 64.0f;
// A row 34 high in a pitch of 40 leaves 6 between rows; each row ends 20 short of the list's
// width.
constexpr float ROW_H = 34.0f, ROW_PITCH = 40.0f, ROW_SHORTER = 20.0f;

}  // namespace

std::string pack_row_label(std::string_view file_name) {
    // The match is exact, so a name with any other ending is shown whole.
    if (file_name.ends_with(PACK_EXTENSION)) file_name.remove_suffix(PACK_EXTENSION.size());
    return fmt::format("IMPORT  \u00B7  {}", fw::utf8_valid(file_name));
}

void packs_tab(const Ui& ui, EditorState& state, const ControlRect& page) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    preset_page_name_field(ui, "##packname", "Pack name\u2026", state.pack_name_text,
                           own_tab_rect(page, PACK_FIELD_LEFT, 0, PACK_FIELD_W, PACK_FIELD_H));
    if (themed_button(ui, combine_id(area_id(), "pexport"),
                      own_tab_rect(page, EXPORT_LEFT, 0, EXPORT_W, PACK_FIELD_H),
                      "EXPORT MY PRESETS + ARTISTS", false, {})
            .clicked)
        export_user_pack(state);

    const std::filesystem::path folder = packs_dir();
    painter_fit_text_owned(painter, page.x0 + PACK_FIELD_LEFT, page.y0 + OWN_TAB_TOP + FOLDER_LINE_Y, {0, 1},
                           fmt::format("Pack folder: {}  \u00B7  drop .ztkeld files here to import them",
                                       fw::utf8_valid(folder.string())),
                           {FontFamily::Proportional, 11.0f}, theme[TEXT_DIM]);

    const ControlRect list = own_tab_list_area(page, PACK_LIST_TOP);
    const std::vector<std::filesystem::path> files = list_pack_files(folder);
    if (files.empty()) {
        painter_fit_text(painter, list.cx(), list.cy(), {1, 1}, "No packs found in the pack folder yet.",
                         {FontFamily::Proportional, 13.0f}, theme[TEXT_DIM]);
        // Leaves before the scroll area, so the code below can count on at least one file.
        return;
    }
    // Holds the index of the clicked row until all rows are drawn; it refers to this frame's
    // listing, which is not read again in between.
    std::optional<std::size_t> import;
    scroll_area_with_max_height(
        ui, list, ROW_PITCH * static_cast<float>(files.size()),
        [&](const Ui& inner, const ControlRect& canvas) {
            for (std::size_t n = 0; n < files.size(); ++n) {
                // The third file (n = 2) starts 80 below the canvas top and ends at 114, inside
                // the 120 that three files reserve.
                const float y = canvas.y0 + ROW_PITCH * static_cast<float>(n);
                const ControlRect row{canvas.x0, y, canvas.x0 + list.width() - ROW_SHORTER, y + ROW_H};
                if (button_at(inner, row, pack_row_label(files[n].filename().string()), false, {}).clicked)
                    import = n;
            }
        });
    if (import) import_pack_file(state, files[*import]);
}

}  // namespace keld
