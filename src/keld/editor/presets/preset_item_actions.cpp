/*
 * Renames, exports and deletes user presets by exact name. Rename and delete follow one order:
 * change the presets file, take over the returned list and raise user_presets_changes, then change
 * the favourites, and log success last. A failure in the favourites does not undo the presets
 * step. Both go through written_or_said, which turns a failed write into a log line.
 */
#include "keld/editor/presets/preset_item_actions.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/preset_page_rows.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"

namespace keld {
namespace {

// The comparison is exact and minds case, so "Warm" and "warm" are two different user presets
// here.
bool has_user_preset(const std::vector<UserPreset>& list, std::string_view name) {
    return std::ranges::any_of(list, [&](const UserPreset& p) { return p.name == name; });
}

// A write the user asked for: its failure is said every time, with what was being done.
template <class T>
bool written_or_said(EditorState& state, const std::expected<UserListWrite<T>, std::string>& written,
                     std::string_view doing) {
    if (!written) {
        post_assist_line(state, fmt::format("Couldn't {}: {}", doing, written.error()));
        return false;
    }
    // A write can succeed and still carry kept_as; that gets its own line and does not count as a
    // failure.
    if (written->kept_as) say_file_kept(state, *written->kept_as);
    return true;
}

// Writes the favourites with `change` applied; the editor's list follows the file.
bool write_favorites(EditorState& state, const UserListChange<std::string>& change, std::string_view doing) {
    const auto written = update_favorites(change);
    if (!written_or_said(state, written, doing)) return false;
    // Reached only after a successful write; otherwise the editor's favourites stay as they were,
    // unlike a pack import, which merges in memory even then.
    state.favorites = written->list;
    return true;
}

}  // namespace

RenameOutcome rename_user_preset(EditorState& state, std::string_view old_name, std::string_view typed) {
    // The trimmed text is what gets compared and stored: typing " Lead " for "Lead" counts as
    // unchanged.
    const std::string new_name(fw::trim_white_space(typed));
    if (new_name.empty() || new_name == old_name) return RenameOutcome::unchanged;
    const auto refuse = [&] {
        post_assist_line(
            state, fmt::format("There is already a preset called \"{}\". Pick another name.", new_name));
        return RenameOutcome::refused;
    };
    // Checked on the editor's own list first, so a name known to be taken is refused without
    // touching the file.
    if (has_user_preset(state.user_presets, new_name) || find_factory_preset(new_name) != nullptr)
        return refuse();

    // Another editor may have saved a preset of the new name since this list was read: then the
    // file is written as it was and the rename refused.
    bool taken = false;
    const auto presets = update_user_presets([&](std::vector<UserPreset>& list) {
        // Tested inside the change, so the check and the rename see the same list.
        taken = has_user_preset(list, new_name);
        if (taken) return;
        for (UserPreset& p : list)
            if (p.name == old_name) p.name = new_name;
        // A new name can belong elsewhere in the list: "Air" renamed to "Zoom" has to move before
        // the list is written.
        sort_user_presets(list);
    });
    const std::string doing = fmt::format("rename \"{}\"", old_name);
    // The write is checked before `taken`, because a failed result holds no list to read.
    if (!written_or_said(state, presets, doing)) return RenameOutcome::failed;
    // Taken over even when the name turns out to be taken, so the editor's list then shows the
    // preset that stands in the way.
    state.user_presets = presets->list;
    ++state.user_presets_changes;
    if (taken) return refuse();

    // Done before the favourites, so the current name follows the presets file even when the
    // favourites write fails.
    if (auto current = instance_fields(state).preset_name.write();
        current && preset_name_unedited(*current) == old_name)
        *current = new_name;
    if (!write_favorites(
            state,
            [&](std::vector<std::string>& names) {
                std::ranges::replace(names, std::string(old_name), new_name);
            },
            doing))
        return RenameOutcome::failed;
    post_assist_line(state, fmt::format("Renamed \"{}\" to \"{}\".", old_name, new_name));
    return RenameOutcome::renamed;
}

void export_user_preset(EditorState& state, std::string_view name) {
    const auto it = std::ranges::find(state.user_presets, name, &UserPreset::name);
    if (it == state.user_presets.end()) return;
    // A span of one over the element found puts just that preset in the pack, without building a
    // list for it.
    const auto written = export_pack(name, user_preset_summary(std::span(&*it, 1)), {}, std::nullopt);
    post_assist_line(state, written ? fmt::format("Exported \"{}\" to {}", name, written->string())
                                    : fmt::format("Couldn't write the file ({}).", written.error()));
}

bool delete_user_preset(EditorState& state, std::string_view name) {
    const auto presets = update_user_presets([&](std::vector<UserPreset>& list) {
        std::erase_if(list, [&](const UserPreset& p) { return p.name == name; });
    });
    // Completes the failure line: for "Air" the log reads "Couldn't delete "Air": " and the cause.
    const std::string doing = fmt::format("delete \"{}\"", name);
    if (!written_or_said(state, presets, doing)) return false;
    state.user_presets = presets->list;
    ++state.user_presets_changes;
    // By now the preset is gone from its file and from the editor's list, so false from here
    // concerns the favourites alone.
    if (!write_favorites(
            state, [&](std::vector<std::string>& names) { std::erase(names, name); }, doing))
        return false;
    post_assist_line(state, fmt::format("Deleted \"{}\".", name));
    return true;
}

}  // namespace keld
