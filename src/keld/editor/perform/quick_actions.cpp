/*
 * Reads and changes parameters for the quick actions. The largest is build_hook: it pushes an undo
 * step, keeps the current sound in its scene, sets the hook's values, selects the HOOK scene and
 * starts hook_countdown. store_hook_scene_when_due must then be called repeatedly, since it stores
 * the finished sound when the countdown runs out.
 */
#include "keld/editor/perform/quick_actions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, SCENE_COUNT> SCENE_CAPS{"VERSE", "HOOK", "BRIDGE", "AD-LIB"};

float plain_of(const EditorState& state, std::string_view id) {
    const auto ref = find_param(state, id);
    const float v = ref ? ref->param->unmodulated_plain() : 0.0f;
    // NaN or infinity must not reach the std::lround calls below, so it reads as 0, as an unknown
    // id does.
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

std::size_t auto_throw_mode(const EditorState& state) {
    return static_cast<std::size_t>(std::clamp(std::lround(plain_of(state, "athrow")), 0L, 3L));
}

void step_auto_throw(HostSetter& setter, EditorState& state) {
    push_undo_step(state);
    const std::size_t next = (auto_throw_mode(state) + 1) % AUTO_THROW_MODES.size();
    set_param_plain(setter, state, "athrow", static_cast<float>(next));
    // Any mode but 0 also switches dly_on on; going back to 0 leaves it as it is.
    if (next != 0) set_param_plain(setter, state, "dly_on", 1.0f);
}

bool quick_switch_on(const EditorState& state, std::string_view id) {
    return plain_of(state, id) > 0.5f;
}

void flip_quick_switch(HostSetter& setter, EditorState& state, std::string_view id, bool undo) {
    const auto ref = find_param(state, id);
    if (!ref) return;
    // Pushed after the lookup, so an unknown id adds no undo step.
    if (undo) push_undo_step(state);
    set_param_normalized(setter, *ref, ref->param->unmodulated_plain() > 0.5f ? 0.0f : 1.0f);
}

void build_hook(HostSetter& setter, EditorState& state) {
    push_undo_step(state);
    keep_scenes_in_undo_step(state);

    // Below 0 counts as Verse; the verse keeps the sound it had.
    const auto s = static_cast<std::size_t>(std::clamp(std::lround(plain_of(state, "scene")), 0L, 3L));
    // Collected before the first change below; later it would hold the hook's values instead of
    // the sound to keep.
    ParamSnapshot before = collect_scene_values(state);
    if (s != HOOK_SCENE) {
        store_scene(state, s, std::move(before));
    } else if (auto scenes = instance_fields(state).scenes.write(); scenes && scenes->size() < SCENE_COUNT) {
        scenes->resize(SCENE_COUNT);
    }

    for (const ArpValue& v : BUILD_HOOK_VALUES) set_param_plain(setter, state, v.id, v.value);
    if (const ArpPreset* preset = find_arp_preset(BUILD_HOOK_ARP_PRESET))
        apply_arp_preset(setter, state, *preset);
    // Set after the preset, so these win where both set the same parameter.
    for (const ArpValue& v : BUILD_HOOK_ARP_VALUES) set_param_plain(setter, state, v.id, v.value);
    ParamSnapshot harmony;
    harmony.reserve(BUILD_HOOK_VALUES.size());
    for (const ArpValue& v : BUILD_HOOK_VALUES) harmony.push_back({std::string(v.id), v.value});
    apply_harmony_values(setter, state, harmony, true);

    state.hook_countdown = HOOK_STORE_FRAMES;
    state.shared->scene_mark.store(static_cast<std::uint32_t>(HOOK_SCENE + 1), std::memory_order_relaxed);
    set_param_plain(setter, state, "scene", static_cast<float>(HOOK_SCENE));
    const std::string_view kept = SCENE_CAPS[s == HOOK_SCENE ? 0 : s];
    state.assist_log.push_back(AssistLine{
        false,
        std::string(
            "Built your HOOK: wide doubles, a 3rd and 5th, an octave under, the last word of each line "
            "thrown into an echo, and voice chords on the last bar of every 4. It is saved as the HOOK "
            "scene; ") +
            std::string(kept) +
            " keeps the sound you had. Switch scenes (or automate Scene) to go between them."});
}

void store_hook_scene_when_due(EditorState& state) {
    if (state.hook_countdown == 0) return;
    // A countdown of 3 returns on two calls and stores on the third. The values are collected only
    // then, so changes made meanwhile are stored too.
    if (--state.hook_countdown != 0) return;
    store_scene(state, HOOK_SCENE, collect_scene_values(state));
}

}  // namespace keld
