/*
 * Saves, loads and deletes artist profiles. Saving and deleting pass an edit to be applied to the
 * file's list, then take over the list that comes back; if the write fails, the same edit is made
 * on the editor's list alone. Loading doesn't touch the file: it copies a profile from the
 * editor's list into the parameters and persisted fields.
 */
#include "keld/editor/presets/artist_actions.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_list_edits.h"

namespace keld {

namespace {

// A name that isn't found leaves the list as it is, which can happen when another editor has
// already removed the profile from the file.
void remove_first_named(std::vector<Artist>& artists, std::string_view name) {
    const auto it = std::ranges::find(artists, name, &Artist::name);
    if (it != artists.end()) artists.erase(it);
}

}  // namespace

void save_artist_profile(EditorState& state, std::string_view typed) {
    const std::string name(fw::trim_white_space(typed));
    if (name.empty()) return;
    Artist profile{
        .name = name, .values = collect_scene_values(state), .scenes = {}, .ver = USER_VALUE_LEVEL};
    // If the scenes can't be read, the profile is still saved, with its scenes empty.
    if (const auto scenes = instance_fields(state).scenes.read()) profile.scenes = *scenes;
    // The profile is copied into the file's list and not moved, because the failure branch below
    // needs it again.
    const auto written = update_artists([&](std::vector<Artist>& list) { put_artist(list, profile); });
    if (!written) {
        put_artist(state.artists, std::move(profile));
        post_assist_line(state,
                         fmt::format("Couldn't save artist profile \"{}\": {}", name, written.error()));
        return;
    }
    // The file's list: profiles other editors saved meanwhile appear too.
    state.artists = written->list;
    if (written->kept_as) say_file_kept(state, *written->kept_as);
    post_assist_line(state, fmt::format("Saved artist profile \"{}\" (key, chain and scenes).", name));
}

void load_artist_profile(EditorState& state, HostSetter& setter, std::size_t index) {
    if (index >= state.artists.size()) return;
    // A copy: nothing below may change the list, but the profile must not alias it either way.
    const Artist profile = state.artists[index];
    // Must come before the first parameter change, so that undo returns to the sound from before
    // the load.
    push_undo_step(state);
    for (const auto& [id, value] : profile.values) {
        // These keep their live values, so a loaded sound can still differ from the saved one.
        if (id == "byp" || id == "in" || is_section_locked(state, id)) continue;
        // By exact id: a profile holds the main controls and the copies' own ids side by side.
        if (const std::optional<ParamRef> param = state.param_list.find(id))
            set_param_normalized(setter, *param, value);
    }
    PersistedFields& fields = instance_fields(state);
    if (auto scenes = fields.scenes.write()) *scenes = profile.scenes;
    if (auto name = fields.preset_name.write()) *name = fmt::format("Artist: {}", profile.name);
    // Those names belonged to presets whose values have just been overwritten.
    if (auto names = fields.section_names.write()) names->clear();
    post_assist_line(state, fmt::format("Loaded {}'s profile.", profile.name));
}

void delete_artist_profile(EditorState& state, std::size_t index) {
    if (index >= state.artists.size()) return;
    // The index is valid only for the editor's list, and the file's list may differ from it, so
    // the file is edited by name. The name is copied because the list is replaced or shortened
    // below.
    const std::string name = state.artists[index].name;
    const auto written = update_artists([&](std::vector<Artist>& list) { remove_first_named(list, name); });
    if (!written) {
        state.artists.erase(state.artists.begin() + static_cast<std::ptrdiff_t>(index));
        post_assist_line(state,
                         fmt::format("Couldn't delete artist profile \"{}\": {}", name, written.error()));
        return;
    }
    state.artists = written->list;
    if (written->kept_as) say_file_kept(state, *written->kept_as);
}

}  // namespace keld
