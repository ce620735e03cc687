// Index
// - [SECTION] Helpers
// - [SECTION] Scenes
// - [SECTION] Templates
// - [SECTION] Switches and texts

#include "keld/editor/core/scene_bar_actions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/params/param_classifiers.h"
#include "keld/plugin/scene_morph.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"

namespace keld {

// [SECTION] Helpers

namespace {

// A copy of the stored scenes, padded to four; none on a broken lock. The lock is held for the
// copy only.
std::optional<SceneSet> read_scenes(const EditorState& state) {
    std::optional<SceneSet> copy;
    if (const auto scenes = instance_fields(state).scenes.read()) copy = *scenes;
    // Callers index the copy with 0 to 3 without checking its size, so a shorter stored list has
    // to be filled up with empty scenes here.
    if (copy && copy->size() < SCENE_COUNT) copy->resize(SCENE_COUNT);
    return copy;
}

// One complete gesture on `id` with a plain value; nothing for an unknown id.
void gesture_plain(EditorState& state, HostSetter& setter, std::string_view id, float plain) {
    if (const auto param = find_param(state, id))
        set_param_normalized(setter, *param, static_cast<float>(param->param->plain_to_normalized(plain)));
}

// The value of `id` in `s`: the entry at `hint` first (scenes share the list order), then a
// search by id.
std::optional<float> value_in(const std::optional<ParamSnapshot>& s, std::string_view id, std::size_t hint) {
    // A wrong hint does no harm: the id at that place is compared first, and a mismatch merely
    // costs the search.
    if (!s) return std::nullopt;
    if (hint < s->size() && (*s)[hint].id == id) return (*s)[hint].value;
    const auto it = std::ranges::find(*s, id, &ParamValue::id);
    return it != s->end() ? std::optional(it->value) : std::nullopt;
}

// Finds the pair by either of its two ids, the section's switch or its mix; nullptr means the
// parameter takes no part in a section fade.
const SectionFadePair* fade_pair_of(std::string_view id) {
    const auto it = std::ranges::find_if(SECTION_FADE_PAIRS,
                                         [&](const SectionFadePair& p) { return p.on == id || p.mix == id; });
    return it != SECTION_FADE_PAIRS.end() ? &*it : nullptr;
}

// True when the filled scenes disagree on whether the pair's section is on: the blend then fades
// the section through its mix, and neither value is the user's edit.
bool section_fades(const SceneSet& scenes, const SectionFadePair& pair) {
    // Empty scenes and scenes without the switch set neither flag, so at least two filled scenes
    // are needed for a fade.
    bool seen_on = false, seen_off = false;
    for (const auto& slot : scenes)
        if (const auto v = value_in(slot, pair.on, 0)) (*v >= 0.5f ? seen_on : seen_off) = true;
    return seen_on && seen_off;
}

// The morph position: the running motion's, else the dot's.
std::pair<float, float> morph_position(const EditorState& state) {
    const float mx = state.shared->motion_pos[0].load(std::memory_order_relaxed);
    const float my = state.shared->motion_pos[1].load(std::memory_order_relaxed);
    // A negative x means that no motion is running.
    if (mx >= 0.0f) return {mx, my};
    return {std::clamp(param_plain(state, "mphx", 0.0f), 0.0f, 1.0f),
            std::clamp(param_plain(state, "mphy", 0.0f), 0.0f, 1.0f)};
}

}  // namespace

// `n` must be below SCENE_COUNT. The new sound is wrapped before the lock is taken and swapped in
// under it. `slot` is declared before the lock, so it is destroyed after it, and the old scene's
// memory is freed once the lock is released. False means that the lock could not be had and
// nothing was stored.
bool store_scene(const EditorState& state, std::size_t n, ParamSnapshot sound) {
    std::optional<ParamSnapshot> slot(std::move(sound));
    auto scenes = instance_fields(state).scenes.write();
    if (!scenes) return false;
    if (scenes->size() < SCENE_COUNT) scenes->resize(SCENE_COUNT);
    (*scenes)[n].swap(slot);
    return true;
}

void keep_scenes_in_undo_step(EditorState& state) {
    UndoHistory& h = state.history;
    // `extras` runs parallel to `steps`. When the sizes differ, its last entry would belong to
    // some other step, so nothing is attached. The newest step has to be pushed before this call.
    if (h.extras.empty() || h.extras.size() != h.steps.size()) return;
    if (const auto scenes = instance_fields(state).scenes.read()) h.extras.back().scenes = *scenes;
}

// [SECTION] Scenes

ParamSnapshot collect_scene_values(const EditorState& state) {
    ParamSnapshot snapshot;
    snapshot.reserve(state.param_list.size());
    for (const EditorParam& entry : state.param_list.entries)
        if (entry.id != "scn_on" && entry.id != "scene")
            snapshot.push_back({entry.id, entry.ref.param->unmodulated_normalized()});
    return snapshot;
}

// Bilinear weights for x and y in 0..1, adding up to 1. Scene 0 sits at (0, 0), 1 at (1, 0), 2 at
// (0, 1) and 3 at (1, 1). At x = 0.25, y = 0.5 they are 0.375, 0.125, 0.375 and 0.125.
std::array<float, SCENE_COUNT> scene_weights(float x, float y) noexcept {
    return {(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y};
}

std::size_t nearest_scene(float x, float y) noexcept {
    const std::array<float, SCENE_COUNT> weight = scene_weights(x, y);
    std::size_t nearest = 0;
    // `>=` gives a tie to the later scene: in the exact middle, where each weight is 0.25, the
    // result is 3.
    for (std::size_t i = 1; i < SCENE_COUNT; ++i)
        if (weight[i] >= weight[nearest]) nearest = i;
    return nearest;
}

// While morphing, the current sound is a blend of the scenes, so storing it whole would smear the
// others into the nearest one. Instead each value is compared with what the blend should give at
// this position, and those that differ are taken as edits and written into the nearest scene.
void save_edits_to_nearest_scene(EditorState& state) {
    if (!switch_on(state, "mphon")) return;
    const ParamSnapshot snapshot = collect_scene_values(state);
    const auto [x, y] = morph_position(state);
    const std::array<float, SCENE_COUNT> weight = scene_weights(x, y);
    const std::size_t h = nearest_scene(x, y);

    std::optional<SceneSet> scenes = read_scenes(state);
    if (!scenes) return;
    const auto base_it = std::ranges::find_if(*scenes, [](const auto& s) { return s.has_value(); });
    // With no scene stored there is no blend to compare with, so the nearest slot takes the whole
    // sound.
    if (base_it == scenes->end()) {
        store_scene(state, h, snapshot);
        return;
    }
    // The first filled scene stands in for empty ones, and for single values a scene lacks. It
    // refers to the local copy, so storing later does not disturb it.
    const ParamSnapshot& base = **base_it;
    ParamSnapshot content = (*scenes)[h] ? *(*scenes)[h] : base;
    for (std::size_t e = 0; e < snapshot.size(); ++e) {
        const ParamValue& v = snapshot[e];
        if (is_performance_param(v.id) || is_match_param(v.id)) continue;
        if (const SectionFadePair* pair = fade_pair_of(v.id); pair && section_fades(*scenes, *pair)) continue;
        const auto base_value = value_in(*base_it, v.id, e);
        // A value the base scene lacks has no expected value, so it cannot be told apart from an
        // edit and is left alone.
        if (!base_value) continue;
        const auto scene_value = [&](std::size_t i) {
            return value_in((*scenes)[i], v.id, e).value_or(*base_value);
        };
        float expected = scene_value(h);
        // Float parameters are blended by weight; other kinds are expected to hold the nearest
        // scene's value. With weights 0.75 and 0.25 on 0.2 and 0.6, 0.3 is expected. If the
        // parameter now reads 0.5, the nearest scene gets 0.5 itself, not the difference.
        if (const auto p = state.param_list.find(v.id); p && p->kind() == fw::ParamKind::Float) {
            expected = 0.0f;
            for (std::size_t i = 0; i < SCENE_COUNT; ++i) expected += weight[i] * scene_value(i);
        }
        // The tolerance keeps small rounding differences in the blend from being stored as edits.
        if (std::abs(v.value - expected) <= SCENE_EDIT_TOLERANCE) continue;
        if (auto it = std::ranges::find(content, v.id, &ParamValue::id); it != content.end())
            it->value = v.value;
        else
            content.push_back(v);
    }
    store_scene(state, h, std::move(content));
}

std::size_t active_scene_slot(float scene) noexcept {
    // An index out of range lands in the last slot rather than nowhere.
    if (!std::isfinite(scene) || scene < 0.0f) return SCENE_COUNT - 1;
    // 2.6 rounds to slot 3, and 7 is limited to 3 as well.
    return static_cast<std::size_t>(std::min(std::lround(scene), static_cast<long>(SCENE_COUNT - 1)));
}

void save_active_scene(EditorState& state) {
    store_scene(state, active_scene_slot(param_plain(state, "scene", 0.0f)), collect_scene_values(state));
}

std::array<bool, SCENE_COUNT> stored_scenes(const EditorState& state) {
    std::array<bool, SCENE_COUNT> stored{};
    // Looks at the scenes in place under the lock instead of copying their values. When the lock
    // fails, every slot reports as empty.
    if (const auto scenes = instance_fields(state).scenes.read())
        for (std::size_t i = 0; i < SCENE_COUNT && i < scenes->size(); ++i)
            stored[i] = (*scenes)[i].has_value();
    return stored;
}

std::size_t active_scene(const EditorState& state) {
    const float v = param_plain(state, "scene", 0.0f);
    // Unlike `active_scene_slot`, a value that is not finite gives scene 0 here, and a negative
    // one is limited to 0.
    return std::isfinite(v) ? static_cast<std::size_t>(std::clamp(std::lround(v), 0L, 3L)) : 0;
}

// Switches to scene `n` in one of two ways. With the morph on, the dot moves to that scene's
// corner and the blend supplies the sound. With it off, the current sound is saved into the active
// scene and the stored values of `n` are recalled. A click on the active scene, or an index out of
// range, does nothing.
void scene_click(EditorState& state, HostSetter& setter, std::size_t n) {
    const std::size_t active = active_scene(state);
    if (n >= SCENE_COUNT || n == active) return;
    const auto post_switch = [&] {
        // The mark counts from 1, so scene 0 is stored as 1.
        state.shared->scene_mark.store(static_cast<std::uint32_t>(n + 1), std::memory_order_relaxed);
    };

    if (switch_on(state, "mphon")) {
        // Has to come before the dot moves: edits are found against the blend at the old position,
        // and would be compared with the wrong scenes after the gestures below.
        save_edits_to_nearest_scene(state);
        post_switch();
        gesture_plain(state, setter, "mphx", SCENE_CORNERS[n][0]);
        gesture_plain(state, setter, "mphy", SCENE_CORNERS[n][1]);
        gesture_plain(state, setter, "scene", static_cast<float>(n));
        return;
    }

    push_undo_step(state);
    ParamSnapshot snapshot = collect_scene_values(state);
    std::optional<ParamSnapshot> target;  // the sound of scene n, once the sound is stored
    if (const std::optional<SceneSet> scenes = read_scenes(state)) {
        // The snapshot is copied here and on the next line before it is moved into the active
        // slot. Storing the active scene first would leave an empty snapshot for a scene that had
        // none.
        target = (*scenes)[n] ? *(*scenes)[n] : snapshot;  // an empty scene becomes a copy of the sound
        if (!(*scenes)[n]) store_scene(state, n, snapshot);
        store_scene(state, active, std::move(snapshot));
    }
    post_switch();
    gesture_plain(state, setter, "scene", static_cast<float>(n));
    // Reached without a target when the scenes could not be read: the selector has switched, but
    // the sound stays as it is.
    if (!target) return;
    // From the minimum glide time up, the values are posted as one pending recall; below it they
    // are queued as ordinary parameter changes.
    if (param_plain(state, "sglide", 0.0f) >= SCENE_GLIDE_MIN_MS)
        state.shared->pending_recall.post(std::move(*target));
    else
        queue_param_values(state, setter, *target);
}

// [SECTION] Templates

namespace {

// Each row lists its presets in the order Verse, Hook, Bridge, Ad-Lib, which become scenes 0 to 3.
// The row's position is the index `load_scene_template` takes, and the array's size is written
// out, so a new row needs a new count.
constexpr std::array<SceneTemplate, 21> SCENE_TEMPLATES{{
    {"Afro / Latin Pack", {"Puerto Rico Reggaeton Trap", "Big Hook", "Studio Wide", "Ad-Lib Throw"}},
    {"Alt R&B Pack", {"Intimate Dark R&B", "Toronto Moody R&B", "Underwater Dream", "Ghost Harmony"}},
    {"Classic Rock Pack",
     {"70s British Rock Wail", "Classic Rock Hook", "Psychedelic Rock Lead", "Throw Echo"}},
    {"Dark Trap Pack", {"Houston Psychedelic Trap", "Dark Octave Villain", "Haunted", "Throw Echo"}},
    {"Drill Pack", {"Chicago Melodic Drill", "Chicago Clean Melodic", "Dark", "Ad-Lib Throw"}},
    {"Gospel Pack", {"Natural", "Gospel Stack", "Choir of One", "Harmony 3rds Stack"}},
    {"Grunge Pack",
     {"Seattle Grunge Scream", "Seattle Grunge Hook", "Grunge Dark Harmonies", "Shoegaze Lead"}},
    {"Hard Rock Pack", {"Aussie Hard Rock Scream", "Hard Rock Hook", "Arena Rock Lead", "Ad-Lib Throw"}},
    {"K-Pop Pack", {"Seoul Boy-Group Gloss", "K-Pop Boy Group Hook", "K-Ballad Lead", "Ad-Lib Throw"}},
    {"K-Trap Pack", {"Seoul Noise-Pop Rap", "K-Trap Hook", "K-Hip-Hop Lead", "Ad-Lib Throw"}},
    {"Live Show Pack", {"Live Performance", "Big Hook", "Radio Ready", "Ad-Lib Throw"}},
    {"Lo-Fi Pack", {"Soft", "Vintage Tape Slap", "Telephone", "Reverse Swell"}},
    {"Melodic Pack", {"Chicago Emo Freestyle", "Stadium Hook", "Shimmer Heaven", "Ad-Lib Throw"}},
    {"Metal Pack", {"Bay Area Thrash Bark", "Heavy Metal Hook", "Doom Metal Lead", "Death Metal Lead"}},
    {"Pop Pack", {"Canadian Bright Pop", "Stadium Hook", "Airy", "Background Keld"}},
    {"Punk Pack", {"SoCal Pop-Punk", "Pop Punk Hook", "Punk Rock Lead", "Hardcore Punk Lead"}},
    {"R&B Pack", {"Louisville Trapsoul", "Toronto 80s R&B-Pop", "Airy", "Ghost Harmony"}},
    {"Rage Pack", {"Atlanta Rage Clip", "Rage Stack", "Distorted", "Stutter 16ths"}},
    {"Smooth R&B Pack",
     {"Atlanta Silky R&B Lead", "Virginia Polished R&B", "Sensual R&B Falsetto", "Ad-Lib Throw"}},
    {"Toronto Pack", {"Toronto Dark Melodic", "Toronto Moody R&B", "Dark", "Ad-Lib Throw"}},
    {"Trap Pack", {"Atlanta Trap Auto-Tune", "Big Hook", "Dreamy", "Ad-Lib Throw"}},
}};

}  // namespace

std::span<const SceneTemplate> scene_templates() noexcept {
    return SCENE_TEMPLATES;
}

// Starts from the current sound and replaces what the template may change. Global parameters and
// those in locked sections keep their value from `base`. The rest take the preset's value, or the
// default when the preset does not name them, so nothing of the earlier sound lingers. With a null
// preset they all go to their defaults.
ParamSnapshot scene_template_values(const EditorState& state, const ParamSnapshot& base,
                                    const FactoryPreset* preset) {
    ParamSnapshot scene = base;
    for (ParamValue& v : scene) {
        if (is_global_param(v.id) || is_section_locked(state, v.id)) continue;
        const auto param = state.param_list.find(v.id);
        if (!param) continue;
        const std::optional<float> plain = preset != nullptr ? preset_value(*preset, v.id) : std::nullopt;
        v.value = static_cast<float>(plain ? param->param->plain_to_normalized(*plain)
                                           : param->param->default_normalized());
    }
    return scene;
}

void load_scene_template(EditorState& state, HostSetter& setter, std::size_t row) {
    if (row >= SCENE_TEMPLATES.size()) return;
    const SceneTemplate& pack = SCENE_TEMPLATES[row];
    push_undo_step(state);
    // Taken once, before any change, so the kept global and locked values are the same in the four
    // scenes.
    const ParamSnapshot base = collect_scene_values(state);
    SceneSet scenes;
    for (const std::string_view name : pack.presets)
        scenes.emplace_back(scene_template_values(state, base, find_factory_preset(name)));
    // Copied before the swap, after which `scenes` holds the old content.
    const ParamSnapshot verse = *scenes[0];
    // Swapped under the lock: the old scenes are freed after it.
    if (auto stored = instance_fields(state).scenes.write()) stored->swap(scenes);
    // The active scene must be read before the gesture below sets it to 0; when it is 0 already,
    // no switch is marked.
    if (active_scene(state) != 0) state.shared->scene_mark.store(1, std::memory_order_relaxed);
    gesture_plain(state, setter, "scene", 0.0f);
    queue_param_values(state, setter, verse);
    state.assist_log.push_back(
        {false, fmt::format("Loaded the {}: Verse, Hook, Bridge and Ad-Lib scenes are ready.", pack.name)});
}

// [SECTION] Switches and texts

bool switch_on(const EditorState& state, std::string_view id) {
    return param_plain(state, id, 0.0f) >= 0.5f;
}

void toggle_scene_automation(EditorState& state, HostSetter& setter) {
    gesture_plain(state, setter, "scn_on", switch_on(state, "scn_on") ? 0.0f : 1.0f);
}

void toggle_scene_chain(EditorState& state, HostSetter& setter) {
    // Read before the gesture, because both the new value and the log line depend on the state
    // before the click.
    const bool was_on = switch_on(state, "scnchain");
    gesture_plain(state, setter, "scnchain", was_on ? 0.0f : 1.0f);
    state.assist_log.push_back({false, std::string(was_on ? "Scenes change only the knobs again."
                                                          : "Scenes now carry the chain: change the order or "
                                                            "add copies, and this scene keeps them.")});
}

std::string scene_hint(std::size_t n) {
    // An index past the end shows the last scene's name instead of reading outside the array.
    return fmt::format(
        "Scene {}: click to switch (your current sound is saved into the active scene first; "
        "SCENE GLIDE in PERFORM sets how smoothly). Automate the Scene parameter to switch "
        "during the song.",
        SCENE_NAMES[std::min(n, SCENE_COUNT - 1)]);
}

// Both texts are string literals, so the returned view stays valid for as long as the caller keeps
// it.
std::string_view scene_chain_hint(bool on) noexcept {
    return on ? "CHAIN LINK is ON: each scene keeps its own section order and copies (a Hook can add a "
                "second "
                "Reverb, a Verse can put Dynamics first). Click to turn off"
              : "CHAIN LINK: let each scene keep its own section order and copies too (now scenes change "
                "only "
                "the knobs)";
}

std::string_view perform_hint(bool back_to_perform) noexcept {
    return back_to_perform ? "Back to PERFORM (the pads and morph pad): you left it by opening a section tab"
                           : "Perform: the MORPH pad (blend your four scenes), SCENE GLIDE (smooth scene "
                             "changes) and 8 FX "
                             "pads (throw, wash, stutter, tape stop...) to play live or automate";
}

std::string templates_row_hint(const SceneTemplate& row) {
    return fmt::format("{}: Verse = {}, Hook = {}, Bridge = {}, Ad-Lib = {}", row.name, row.presets[0],
                       row.presets[1], row.presets[2], row.presets[3]);
}

bool perform_blink_on(double seconds) noexcept {
    const double phase = 2.0 * seconds;
    // Two blinks a second, lit for the first 60% of each: 0.3 s on, 0.2 s off. At 0.25 s the phase
    // is 0.5 and the light is on; at 0.35 s it is 0.7 and the light is off.
    return phase - std::floor(phase) < 0.6;
}

}  // namespace keld
