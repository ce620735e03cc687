#include "keld/editor/presets/user_preset_actions.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/user_file_lines.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_lists.h"
#include "keld/presets/user_presets.h"

namespace keld {
namespace {}  // namespace

void load_user_presets(EditorState& state) {
    UserPresetsRead read = read_user_presets();
    state.user_presets = std::move(read.presets);
    ++state.user_presets_changes;
    if (read.problem)
        post_assist_line(
            state, fmt::format("I couldn't read your saved presets ({}), so the list starts empty. The file "
                               "is kept aside before your next save.",
                               *read.problem));
}

void save_user_preset(EditorState& state, std::string_view name) {
    UserPreset preset;
    preset.name = std::string(name);
    for (const EditorParam& entry : state.param_list.entries)
        if (!is_global_param(entry.id)) preset.values[entry.id] = entry.ref.param->unmodulated_plain();
    PersistedFields& fields = instance_fields(state);
    if (const auto cfg = fields.mod_cfg.read(); cfg && !cfg->routes.empty()) preset.modcfg = *cfg;
    const auto written =
        update_user_presets([&](std::vector<UserPreset>& list) { put_user_preset(list, preset); });
    if (written) {
        // The file's list: presets other editors saved meanwhile appear too.
        state.user_presets = written->list;
        if (written->kept_as) say_file_kept(state, *written->kept_as);
    } else {
        put_user_preset(state.user_presets, std::move(preset));
        post_assist_line(state, fmt::format("Couldn't save \"{}\": {}", name, written.error()));
    }
    ++state.user_presets_changes;
    if (auto current = fields.preset_name.write()) *current = std::string(name);
}

std::optional<std::string> step_preset_name(const EditorState& state, int step) {
    std::vector<std::string_view> factory_names;
    for (const FactoryPreset* preset : factory_preset_list()) factory_names.push_back(preset->name);
    const std::vector<std::string> names = all_preset_names(factory_names, state.user_presets);
    if (names.empty()) return std::nullopt;
    std::string current;
    {
        const auto reader = instance_fields(state).preset_name.read();
        if (!reader) return std::nullopt;
        current = *reader;
    }
    const auto found = std::ranges::find(names, current);
    const auto count = static_cast<std::ptrdiff_t>(names.size());
    const std::ptrdiff_t position = found == names.end() ? count - 1 : found - names.begin();
    return names[static_cast<std::size_t>(((position + step) % count + count) % count)];
}

}  // namespace keld
