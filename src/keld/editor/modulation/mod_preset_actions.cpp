/*
 * Carries out loading, saving, deleting and starring for modulation presets. A load swaps the
 * working configuration at once, keeps the old one in the state for a single undo, then raises the
 * switches the preset needs through the host setter. The three file operations share one path that
 * turns a failed write into a log line and a false result.
 */
#include "keld/editor/modulation/mod_preset_actions.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/presets/mod_preset_files.h"

namespace keld {

namespace {

// A write that failed: said every time, as the user asked for it just now.
void say_not_done(EditorState& state, std::string_view what, const std::string& cause) {
    state.assist_log.push_back({false, fmt::format("{} {}", what, cause)});
}

// Common end of each file write: an error is logged behind the caller's `failed` words, and a
// successful write that carries a `kept_as` also has that announced. The success message itself is
// left to the caller.
template <class T>
bool report(EditorState& state, const std::expected<UserListWrite<T>, std::string>& written,
            std::string_view failed) {
    if (!written) {
        say_not_done(state, failed, written.error());
        return false;
    }
    if (written->kept_as) say_file_kept(state, *written->kept_as);
    return true;
}

}  // namespace

std::string load_mod_preset(EditorState& state, HostSetter& setter, ModConfig& working,
                            const ModPreset& preset) {
    // The defaults are filled in on a copy, as the preset is const and may be loaded again.
    ModConfig next = preset.cfg;
    mod_config_fill_defaults(next);
    // One step moves the new configuration in and the old one out to the undo slot. A second load
    // overwrites that slot, so undo reaches back one load only.
    state.mod_undo_load = std::exchange(working, std::move(next));
    state.last_mod_source.clear();
    std::vector<std::string_view> switched;
    for (const std::string& id : preset.needs) {
        const auto param = find_param(state, id);
        // An id with no parameter is passed over. The test reads the value without modulation, so
        // a switch that is already on gets no gesture and is not named in the message.
        if (!param || param->param->unmodulated_normalized() >= 0.5) continue;
        set_param_normalized(setter, *param, 1.0f);
        const auto word =
            std::ranges::find(NEEDS_SECTION_WORDS, id, &std::pair<std::string_view, std::string_view>::first);
        // A switch with an empty word, such as "t_on", is still turned on but left out of the
        // message; "f_on" and "s_on" together give "Switched on: FX, SPACE."
        if (word != NEEDS_SECTION_WORDS.end() && !word->second.empty()) switched.push_back(word->second);
    }
    std::string message = fmt::format("Modulation preset \"{}\" loaded.", preset.name);
    if (!switched.empty()) message += fmt::format(" Switched on: {}.", fmt::join(switched, ", "));
    state.assist_log.push_back({false, message});
    return message;
}

bool save_mod_preset(EditorState& state, std::string_view typed_name, const ModConfig& working) {
    // A name or configuration that is refused here ends the save before any file is touched.
    const auto preset = user_mod_preset(typed_name, working);
    if (!preset) {
        say_not_done(state, "Nothing saved:", preset.error());
        return false;
    }
    const std::string failed = fmt::format("Modulation preset \"{}\" was not saved:", preset->name);
    if (!report(state, put_user_mod_preset(*preset), failed)) return false;
    state.assist_log.push_back({false, fmt::format("Modulation preset \"{}\" saved.", preset->name)});
    return true;
}

bool delete_mod_preset(EditorState& state, std::string_view name) {
    return report(state, delete_user_mod_preset(name),
                  fmt::format("Modulation preset \"{}\" was not deleted:", name));
}

bool toggle_mod_preset_star(EditorState& state, std::string_view name) {
    return report(state, toggle_mod_favorite(name), fmt::format("The star of \"{}\" was not changed:", name));
}

}  // namespace keld
