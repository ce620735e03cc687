#pragma once
// What the HARMONY tab does to many parameters at once: the MIRROR L/R rule (voices 1 & 2, 3 & 4,
// 5 & 6 as mirror images, values as set, without modulation), backing styles, chord shapes,
// voicings and the five harmony snapshots. Locked voices are left alone by everything except
// snapshots. No drawing. [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/param_snapshot.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t HARMONY_VOICES = 7;
inline constexpr std::size_t HARMONY_SNAPSHOT_SLOTS = 5;

// One voice as the mirror rule sees it: pan, level, delay, formant, behind (0 / 1), front / back,
// height.
using HarmonyMirrorValues = std::array<float, 7>;
using HarmonyMirrorTable = std::array<HarmonyMirrorValues, HARMONY_VOICES>;

[[nodiscard]] HarmonyMirrorTable harmony_mirror_table(const EditorState& state);

// Voice `target` as the mirror image of `source`'s values: pan negated, the rest copied, behind
// last; one gesture each, no undo step.
void set_harmony_voice(const EditorState& state, const HarmonyMirrorTable& table, HostSetter& setter,
                       std::size_t source, std::size_t target);

// Propagates when "harm-mirror" is on, the user is acting, a snapshot exists and MIRROR was not
// clicked this frame; then stores this frame's table.
void harmony_mirror_rule(HostSetter& setter, EditorState& state, bool user_acting, bool mirror_clicked);

// One undo step; "hbstyle" and the backing knobs; for any style but 0 the section and IN SCALE on,
// humanize and level, every unlocked voice as the style sets it, then the voices placed on the
// stage.
void apply_backing_style(HostSetter& setter, EditorState& state, std::size_t style);

struct ChordVoice {
    std::size_t voice = 0;  // 0-based
    float interval = 0.0f;  // scale steps
};
struct ChordShape {
    std::string_view name;
    std::array<ChordVoice, 4> voices{};
    std::size_t count = 0;
};
inline constexpr std::array<ChordShape, 6> CHORD_SHAPES{{
    {"1-3-5", {{{0, 2}, {1, 4}}}, 2},
    {"3rds", {{{0, 2}, {1, -2}}}, 2},
    {"1-4-6", {{{0, 3}, {1, 5}}}, 2},
    {"Octaves", {{{0, 7}, {1, -7}}}, 2},
    {"Gospel", {{{0, 2}, {1, 4}, {2, 6}, {3, -3}}}, 4},
    {"Power", {{{0, 4}, {1, -3}, {2, 7}}}, 3},
}};

// One undo step; IN SCALE on; every unlocked voice to Global, on when the shape lists it (with
// its interval), else off.
void apply_chord_shape(HostSetter& setter, EditorState& state, const ChordShape& shape);

// One undo step; the (id, plain value) pairs in order, those of locked voices skipped; every
// unlocked voice to Global; the step named "Harmony voicing".
void apply_voicing(HostSetter& setter, EditorState& state, std::span<const ParamValue> values);

struct Voicing {
    std::string name;
    ParamSnapshot values;  // (id, plain value)
};

// The VOICINGS list: "NONE (voices off)" (every voice off), then the items of the first factory
// HARMONY section preset group whose name begins with "VOICING LIBRARY", by `name_order`.
[[nodiscard]] std::vector<Voicing> harmony_voicings();

// The voice 1..7 a voice id ends with ("_", an optional "+" and digits), 0 when none.
[[nodiscard]] std::size_t voice_of_id(std::string_view id) noexcept;

// Snapshot slots 0..4 as stored: none for a missing or empty entry (or a broken lock).
[[nodiscard]] std::array<bool, HARMONY_SNAPSHOT_SLOTS> harmony_snapshot_filled(const EditorState& state);
// Stores every harmony snapshot id's current normalised value into slot `slot`, growing the list
// to five entries; disarms STORE; one assistant line. No undo step.
void store_harmony_snapshot(EditorState& state, std::size_t slot);
// One undo step, then each stored value that still names a parameter. Locks are not consulted.
void recall_harmony_snapshot(HostSetter& setter, EditorState& state, std::size_t slot);
// Empties a filled slot with one assistant line.
void clear_harmony_snapshot(EditorState& state, std::size_t slot);

}  // namespace keld
