#pragma once
// What the scene and page bar does, without drawing: the four scenes (which hold a sound, a
// click that switches, the morph dot's nearest corner), the genre templates that fill all four
// scenes from factory presets, the AUTO and CHAIN LINK switches and the texts of the bar.
//
// Shared data: the "scenes" field is locked alone, once per operation, for one copy or one
// store; a broken lock reads as no stored scene and is not written. The scene-switch request
// (`scene_mark`) is a plain store the audio thread exchanges; a glide is posted to
// `pending_recall`, a hand-over that never waits. No Dear ImGui here.
// [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keld/records/param_snapshot.h"

namespace keld {

struct EditorState;
class HostSetter;
struct FactoryPreset;

inline constexpr std::size_t SCENE_COUNT = 4;
inline constexpr std::array<std::string_view, SCENE_COUNT> SCENE_NAMES{"Verse", "Hook", "Bridge", "Ad-Lib"};
// Corners of the MORPH pad, x to the right and y downward: Verse top left .. Ad-Lib bottom right.
inline constexpr std::array<std::array<float, 2>, SCENE_COUNT> SCENE_CORNERS{
    {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}};
// SCENE GLIDE (ms) from which a scene switch glides on the audio side instead of jumping.
inline constexpr float SCENE_GLIDE_MIN_MS = 5.0f;
// A value this close to the blend counts as unchanged when edits are saved into a scene.
inline constexpr float SCENE_EDIT_TOLERANCE = 1e-4f;

// [SECTION] Scenes

// (id, unmodulated normalised value) of every parameter in list order but "scn_on" and "scene".
[[nodiscard]] ParamSnapshot collect_scene_values(const EditorState& state);

// The blend weights of Verse, Hook, Bridge and Ad-Lib at (x, y): bilinear over the corners.
// [thread-safe]
[[nodiscard]] std::array<float, SCENE_COUNT> scene_weights(float x, float y) noexcept;

// The scene with the largest blend weight at (x, y); equal weights go to the higher index.
// [thread-safe]
[[nodiscard]] std::size_t nearest_scene(float x, float y) noexcept;

// With MORPH on: the values that differ from the blend at the dot by more than 1e-4 are written
// into the nearest scene (all four empty: the whole sound). With MORPH off, nothing.
void save_edits_to_nearest_scene(EditorState& state);

// The slot `save_active_scene` writes for a "scene" value: the value rounded and clamped to 3, a
// negative or non-finite value also giving 3. [thread-safe]
[[nodiscard]] std::size_t active_scene_slot(float scene) noexcept;

// The whole sound (collect_scene_values) into the active scene's slot, performance controls
// included; the list padded to four first. Skipped on a broken lock.
void save_active_scene(EditorState& state);

// Puts `sound` into scene `n`, the list padded to four. The lock is held for the move only (and a
// rare padding): what the slot held is freed after it. Skipped on a broken lock: false then.
bool store_scene(const EditorState& state, std::size_t n, ParamSnapshot sound);

// The stored scenes kept in the newest undo step, so that undoing it also puts them back (an
// action about to rewrite them calls this after its `push_undo_step`). Nothing on a broken lock.
void keep_scenes_in_undo_step(EditorState& state);

// Which of the four scenes hold a sound; none on a broken lock.
[[nodiscard]] std::array<bool, SCENE_COUNT> stored_scenes(const EditorState& state);

// The active scene, 0..3 (the "scene" parameter).
[[nodiscard]] std::size_t active_scene(const EditorState& state);

// A click on scene `n`. The active scene: nothing. MORPH on: edits saved, the dot moved to the
// scene's corner and "scene" set, no undo step (the blend does the rest). MORPH off: one undo
// step; the sound is stored into the active scene (and into `n` when empty); "scene" set; `n`'s
// sound glides in through `pending_recall` when SCENE GLIDE is 5 ms or more, else is set at once.
void scene_click(EditorState& state, HostSetter& setter, std::size_t n);

// [SECTION] Templates

// A genre pack: its name and the factory presets of Verse, Hook, Bridge and Ad-Lib.
struct SceneTemplate {
    std::string_view name;
    std::array<std::string_view, SCENE_COUNT> presets;
};
// The 21 packs in the order the TEMPLATES popup lists them. [thread-safe]
[[nodiscard]] std::span<const SceneTemplate> scene_templates() noexcept;

// `base` turned into one scene of a template: plug-in-wide and locked parameters keep their
// value; the rest take the preset's value, or the default when the preset is missing (null) or
// gives none. `base` is in parameter-list order (collect_scene_values).
[[nodiscard]] ParamSnapshot scene_template_values(const EditorState& state, const ParamSnapshot& base,
                                                  const FactoryPreset* preset);

// Row `row` chosen: one undo step; the four scenes replaced; Verse made active and applied; a
// line in the assistant's log. A row out of range does nothing.
void load_scene_template(EditorState& state, HostSetter& setter, std::size_t row);

// [SECTION] Switches and texts

// AUTO: "scn_on" flipped in one gesture.
void toggle_scene_automation(EditorState& state, HostSetter& setter);
// CHAIN LINK: "scnchain" flipped in one gesture, and what that means posted to the log.
void toggle_scene_chain(EditorState& state, HostSetter& setter);

// Whether an on/off parameter is on (false when the id is unknown).
[[nodiscard]] bool switch_on(const EditorState& state, std::string_view id);

[[nodiscard]] std::string scene_hint(std::size_t n);
[[nodiscard]] std::string_view scene_chain_hint(bool on) noexcept;
[[nodiscard]] std::string_view perform_hint(bool back_to_perform) noexcept;
[[nodiscard]] std::string templates_row_hint(const SceneTemplate& row);

inline constexpr std::string_view AUTO_HINT =
    "When ON, automating the Scene parameter in your DAW switches the whole chain during playback";
inline constexpr std::string_view TEMPLATES_HINT =
    "Chain templates: fill all 4 scenes (Verse, Hook, Bridge, Ad-Lib) from a genre pack";
inline constexpr std::string_view MATCH_HINT =
    "MATCH: LISTEN & SET hears your voice and sets up the chain for it; REFERENCE MATCH makes your vocal "
    "sit like a record you love";
inline constexpr std::string_view MIXER_HINT =
    "Mixer: every section in chain order with on/off, level, dry/wet and solo; drag a name to move a "
    "section. Plus the output, limiter and loudness over time";
inline constexpr std::string_view HISTORY_HINT =
    "Undo history: see your recent changes and jump back to any point";

// Whether "◀ PERFORM" is lit at input time `seconds`: 0.3 s of every 0.5 s. [thread-safe]
[[nodiscard]] bool perform_blink_on(double seconds) noexcept;

}  // namespace keld
