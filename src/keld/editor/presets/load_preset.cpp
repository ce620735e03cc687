#include "keld/editor/presets/load_preset.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "keld/assistant/section_style_changes.h"
#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/level_match.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/presets/chain_question.h"
#include "keld/editor/presets/preset_base.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"

namespace keld {

namespace {

// The four scenes of a freshly loaded factory preset: Verse as loaded, then its Hook, Bridge and
// Ad-Lib versions. Plug-in-wide and locked parameters keep the loaded value in every scene.
std::array<ParamSnapshot, SCENE_COUNT> style_scenes(const EditorState& state, const FactoryPreset& preset) {
    const std::string_view name = preset.name;
    // Each value as the parameter stores it once set: clamped and snapped.
    ParamSnapshot loaded = factory_result_values(state, preset);
    for (ParamValue& v : loaded) {
        const fw::Param& p = *state.param_list.find(v.id)->param;
        v.value =
            p.snap_normalized(std::clamp(static_cast<float>(p.plain_to_normalized(v.value)), 0.0f, 1.0f));
    }
    const SceneValueLookup lookup = [&](std::string_view id) {
        if (id == "scene" || id == "scn_on") return 0.0f;
        const auto param = state.param_list.find(id);
        return param ? param->param->unmodulated_plain() : 0.0f;
    };
    std::array<ParamSnapshot, SCENE_COUNT> scenes;
    for (std::size_t type = 0; type < SCENE_COUNT; ++type) {
        ParamSnapshot& scene = scenes[type];
        scene = loaded;
        for (const auto& [id, plain] : section_style_changes(name, static_cast<int>(type), lookup)) {
            if (is_global_param(id) || is_section_locked(state, id)) continue;
            const auto slot = std::ranges::find(scene, id, &ParamValue::id);
            const auto param = state.param_list.find(id);
            if (slot == scene.end() || !param) continue;
            slot->value =
                std::clamp(static_cast<float>(param->param->plain_to_normalized(plain)), 0.0f, 1.0f);
        }
    }
    return scenes;
}

// The four slots replaced in one store, a longer list cut to them; what they held is freed after
// the lock. A broken lock leaves the stored scenes as they were.
void store_scenes(const EditorState& state, std::array<ParamSnapshot, SCENE_COUNT> scenes) {
    SceneSet slots(SCENE_COUNT);
    for (std::size_t i = 0; i < SCENE_COUNT; ++i) slots[i].emplace(std::move(scenes[i]));
    if (auto stored = instance_fields(state).scenes.write()) stored->swap(slots);
}

}  // namespace

void apply_preset_values(EditorState& state, HostSetter& setter, std::string_view name,
                         const PresetValueSource& source) {
    push_undo_step(state);
    request_preset_base(state, std::nullopt);
    for (const EditorParam& entry : state.param_list.entries) {
        const std::string_view id = entry.id;
        if (is_global_param(id) || is_section_locked(state, id) || id == "scn_on" || id == "scene") continue;
        const fw::Param& p = *entry.ref.param;
        float target = 0.0f;
        if (const std::optional<float> plain = source(id))
            target = static_cast<float>(p.plain_to_normalized(*plain));
        else if (is_pan_width_param(id))
            continue;
        else
            target = p.default_normalized();
        set_param_normalized(setter, entry.ref, std::clamp(target, 0.0f, 1.0f));
    }
    PersistedFields& fields = instance_fields(state);
    if (auto current = fields.preset_name.write()) *current = std::string(name);
    set_undo_label(state, fmt::format("Preset: {}", name));
    if (auto names = fields.section_names.write()) names->clear();
}

void apply_preset_modulation(EditorState& state, std::optional<ModConfig> config) {
    PersistedFields& fields = instance_fields(state);
    std::atomic<std::uint32_t>& generation = state.shared->mod_generation;
    if (config) {
        mod_config_fill_defaults(*config);
        const std::size_t n = config->routes.size();
        if (auto stored = fields.mod_cfg.write()) store_mod_config(*stored, std::move(*config), generation);
        state.assist_log.push_back(
            {false, fmt::format("This preset brings its own modulation ({} routing{}): "
                                "open MOD to see or change it.",
                                n, n == 1 ? "" : "s")});
        return;
    }
    if (auto stored = fields.mod_cfg.write(); stored && !stored->routes.empty()) {
        state.mod_undo_load = *stored;
        clear_mod_config(*stored, generation);
    }
}

ParamSnapshot factory_result_values(const EditorState& state, const FactoryPreset& preset) {
    ParamSnapshot values;
    values.reserve(state.param_list.size());
    for (const EditorParam& entry : state.param_list.entries) {
        const std::string_view id = entry.id;
        if (id == "scn_on" || id == "scene") continue;
        const fw::Param& p = *entry.ref.param;
        const float current = p.normalized_to_plain(p.unmodulated_normalized());
        float plain = 0.0f;
        if (is_global_param(id) || is_section_locked(state, id))
            plain = current;
        else if (const std::optional<float> v = preset_value(preset, id))
            plain = *v;
        else if (is_pan_width_param(id))
            plain = current;
        else
            plain = p.normalized_to_plain(p.default_normalized());
        values.push_back({entry.id, plain});
    }
    return values;
}

void load_factory_preset(EditorState& state, HostSetter& setter, const FactoryPreset& preset) {
    mark_level_match_change(state);
    apply_preset_values(state, setter, preset.name, factory_value_lookup(preset));
    apply_preset_modulation(state, factory_preset_modulation(preset.name));
    std::array<ParamSnapshot, SCENE_COUNT> scenes = style_scenes(state, preset);
    // The active scene's version goes in place below; only what the preset itself set is the
    // preset base.
    const std::size_t active = active_scene(state);
    ParamSnapshot differing, as_loaded;
    if (active > 0)
        for (std::size_t i = 0; i < scenes[active].size(); ++i)
            if (scenes[active][i].value != scenes[0][i].value) {
                differing.push_back(scenes[active][i]);
                as_loaded.push_back(scenes[0][i]);
            }
    store_scenes(state, std::move(scenes));
    // The scene's version is put in place outside the recorded log: the base stays the sound as
    // loaded, also for the parameters the load itself left alone.
    std::vector<EditLogEntry> log = state.edit_log.take();
    for (const ParamValue& v : as_loaded)
        if (const auto p = state.param_list.find(v.id);
            p && std::ranges::find(log, *p, &EditLogEntry::param) == log.end())
            log.push_back({*p, v.value});
    queue_param_values(state, setter, differing);
    state.edit_log.entries = std::move(log);
    ask_keep_chain(state, preset.name);
}

void load_preset_by_name(EditorState& state, HostSetter& setter, std::string_view name) {
    if (const FactoryPreset* factory = find_factory_preset(name)) {
        load_factory_preset(state, setter, *factory);
        return;
    }
    const auto it = std::ranges::find(state.user_presets, name, &UserPreset::name);
    if (it == state.user_presets.end()) return;
    const UserPreset& preset = *it;
    mark_level_match_change(state);
    apply_preset_values(state, setter, preset.name, user_preset_value_lookup(preset));
    apply_preset_modulation(state, preset.modcfg);
    ask_keep_chain(state, preset.name);
}

}  // namespace keld
