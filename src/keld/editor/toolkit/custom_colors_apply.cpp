#include "keld/editor/toolkit/custom_colors_apply.h"

#include <limits>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/theme_files.h"
#include "keld/editor/core/user_file_lines.h"

namespace keld {

namespace {

// A value no theme index takes (the largest is the custom index), so the next frame rebuilds
// the editor style from the new palette.
constexpr std::uint64_t NO_STYLE = std::numeric_limits<std::uint64_t>::max() - 1;

}  // namespace

void apply_custom_colors(EditorState& state) {
    if (!state.custom_colors) return;
    CustomColorsEdit& edit = *state.custom_colors;
    if (edit.simple) edit.slots = look_slots(edit);
    const CustomTheme custom = applied_custom_theme(edit);

    // The instance's own fields, even while a section copy's set is being drawn; one lock at a
    // time, "theme" first. A broken lock leaves its field as it was.
    KeldParams& params = state.instance_params ? *state.instance_params : *state.params;
    if (auto theme = params.fields.theme.write()) *theme = CUSTOM_THEME_INDEX;
    if (auto stored = params.fields.theme_custom.write()) *stored = custom;

    Theme palette{CUSTOM_PALETTE_NAME, {}};
    for (std::size_t k = 0; k < THEME_SLOT_COUNT; ++k)
        palette.colors[k] = Rgba{edit.slots[k][0], edit.slots[k][1], edit.slots[k][2], 255};
    install_custom_theme(palette);
    // New instances start with this look.
    say_file_write(state, save_custom_theme_setting(custom));
    state.applied_theme = NO_STYLE;
}

void save_theme_clicked(EditorState& state) {
    if (!state.custom_colors) return;
    CustomColorsEdit& edit = *state.custom_colors;
    const std::string name = save_look(edit);
    const auto written = save_custom_theme(edit.saved.back());
    if (!written) {
        state.assist_log.push_back(
            {false, fmt::format("Theme \"{}\" was not saved: {}", name, written.error())});
        return;
    }
    // The file's list holds the themes other editors saved meanwhile too.
    edit.saved = written->list;
    if (written->kept_as) say_file_kept(state, *written->kept_as);
    state.assist_log.push_back(
        {false, fmt::format("Saved theme \"{}\". Find it any time under Settings > Custom Colors.", name)});
}

void delete_theme_clicked(EditorState& state, std::size_t index) {
    if (!state.custom_colors || index >= state.custom_colors->saved.size()) return;
    const std::string name = state.custom_colors->saved[index].name;
    (void)delete_saved_look(*state.custom_colors, index);
    const auto written = delete_custom_theme(name);
    if (written) state.custom_colors->saved = written->list;
    say_file_write(state, written);
}

}  // namespace keld
