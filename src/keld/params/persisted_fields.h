#pragma once
// The 43 persisted non-parameter fields of a parameter set, each a typed cell behind its own
// read-write lock that the state record stores under its key as compact JSON text, and the
// helpers that give them their initial values.
//
// Index
// - [SECTION] Field types
// - [SECTION] Initial values
// - [SECTION] The fields
// - [SECTION] Key helpers

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/persisted.h"
#include "keld/records/ab_state.h"
#include "keld/records/chain_side.h"
#include "keld/records/custom_theme.h"
#include "keld/records/editor_window_state.h"
#include "keld/records/macro_def.h"
#include "keld/records/mod_config.h"
#include "keld/records/pad_config.h"
#include "keld/records/param_snapshot.h"
#include "keld/records/stage_settings.h"
#include "keld/records/tempo_divisions.h"
#include "keld/records/voice_profile.h"

namespace keld {

// [SECTION] Field types

using SceneSet = std::vector<std::optional<ParamSnapshot>>;  // one slot per scene; none when empty
using StepValue = std::tuple<std::uint32_t, float>;          // a 1/16-beat step and its value
using StepWord = std::tuple<std::uint32_t, std::uint16_t>;   // a step and its word-effect bits
using MidiMapping = std::tuple<std::uint8_t, std::string>;   // slot, parameter id or "act:<id>:<name>"
// Slot, min, max (normalised), encoder kind (0 absolute; 1, 2, 3 relative).
using MidiMappingOpt = std::tuple<std::uint8_t, float, float, std::uint8_t>;
using FrozenCopy = std::tuple<std::uint8_t, std::uint8_t, ParamSnapshot>;  // section, copy, held values
using SectionName = std::tuple<std::string, std::string>;
using MorphPoint = std::tuple<float, float>;        // x, y in 0..1
using MatchRef = std::tuple<std::string, Profile>;  // the reference's name and its analysis

// [SECTION] Initial values

inline constexpr std::uint32_t EDITOR_WIDTH = 1240;
inline constexpr std::uint32_t EDITOR_HEIGHT = 954;
inline constexpr float INITIAL_UI_SCALE = 0.9f;
inline constexpr std::size_t HARM_SNAP_SLOTS = 5;
inline constexpr std::size_t SCENE_SLOTS = 4;  // Verse, Hook, Bridge, Ad-Lib
inline constexpr std::uint8_t INITIAL_MIDI_TAKEOVER = 2;
inline constexpr std::uint8_t INITIAL_HARM_ANCHOR = 3;  // the harmony tab shows after tune
inline constexpr std::uint8_t CAPTURE_AT_RAW_INPUT = 255;
inline constexpr std::size_t PAD_COUNT = 8;
inline constexpr std::size_t ARP_STEP_COUNT = 32;

// The default pads for the indexes first .. end-1 (none when end <= first): pad i plays effect
// min(i, 8) with that effect's knob defaults (THROW at a quarter note, STUTTER at a sixteenth),
// mix 1, colour i mod 4, no name. [thread-safe]
std::vector<PadConfig> build_pad_defaults(std::size_t first, std::size_t end);

// 32 steps, all on, no offsets, no ties or glides; full velocity on every beat (each fourth step
// from step 0) and 0.75 between. [thread-safe]
std::vector<ArpStep> default_arp_grid();

// What the initial values read from the user's settings file.
struct PersistedInit {
    std::uint64_t theme = 0;
    std::optional<CustomTheme> custom_theme;
};

// [SECTION] The fields, in declaration order (the order the state record writes them).

inline constexpr std::size_t PERSISTED_FIELD_COUNT = 43;

struct PersistedFields {
    // Every field at its initial value. Allocates. [main-thread]
    explicit PersistedFields(const PersistedInit& init);
    PersistedFields(const PersistedFields&) = delete;
    PersistedFields& operator=(const PersistedFields&) = delete;

    EditorWindowStateField editor_state;  // {"size":[width,height]} over the shared window record
    fw::Persisted<std::string> preset_name;
    fw::Persisted<std::uint64_t> theme;  // 0..12 built in; CUSTOM_THEME_INDEX the custom theme
    fw::Persisted<std::optional<CustomTheme>> theme_custom;
    fw::Persisted<float> ui_scale;
    fw::Persisted<AbState> ab_slots;
    fw::Persisted<std::vector<std::optional<ParamSnapshot>>> harm_snaps;
    fw::Persisted<std::vector<MacroDef>> macros;
    fw::Persisted<std::vector<MidiMapping>> midi_map;
    fw::Persisted<std::vector<MidiMappingOpt>> midi_map_opts;
    fw::Persisted<std::uint8_t> midi_takeover;
    fw::Persisted<SceneSet> scenes;
    fw::Persisted<ModConfig> mod_cfg;
    fw::Persisted<std::vector<PadConfig>> pad_cfg;
    fw::Persisted<std::vector<std::string>> locks;  // section titles
    fw::Persisted<std::vector<StepValue>> pitch_edits;
    fw::Persisted<std::vector<StepValue>> pitch_capture;
    fw::Persisted<std::vector<StepValue>> pitch_gains;
    fw::Persisted<std::vector<std::uint32_t>> pitch_cuts;
    fw::Persisted<std::vector<StepWord>> pitch_fx;
    fw::Persisted<std::vector<StepValue>> pitch_shifts;
    fw::Persisted<bool> dbl_mirror;
    fw::Persisted<bool> harm_mirror;
    fw::Persisted<std::vector<SectionCopy>> section_copies;
    fw::Persisted<std::vector<SectionCopyAt>> section_copies_at;
    fw::Persisted<std::vector<SectionCopyOpt>> section_copies_opts;
    fw::Persisted<std::vector<SectionCopyName>> section_copies_names;
    fw::Persisted<bool> chain_locked;
    fw::Persisted<std::vector<SectionOpt>> section_opts;
    fw::Persisted<ChainMorph> chain_morph;
    fw::Persisted<std::vector<std::optional<ChainSide>>> scene_chains;
    fw::Persisted<std::vector<FrozenCopy>> copy_frozen;
    fw::Persisted<std::uint8_t> harm_anchor;
    fw::Persisted<std::vector<ArpStep>> arp_grid;
    fw::Persisted<std::vector<MorphPoint>> morph_path;
    fw::Persisted<std::uint8_t> pe_capture_at;
    fw::Persisted<std::uint64_t> pe_out;
    fw::Persisted<std::vector<std::uint8_t>> chain_order;  // section numbers
    fw::Persisted<std::vector<MsSyncEntry>> ms_sync;
    fw::Persisted<std::uint32_t> place_off;  // bit n: pan and width of section n off
    fw::Persisted<std::vector<SectionName>> section_names;
    fw::Persisted<ParamSnapshot> preset_base;
    fw::Persisted<std::optional<MatchRef>> match_ref;  // null or [name, profile]

    // Every field in declaration order. [thread-safe]
    std::array<fw::PersistedField*, PERSISTED_FIELD_COUNT> all() noexcept;
};

// [SECTION] Key helpers. Both keep the map's order and copy the stored texts. [thread-safe]

// Entries whose key ends with `suffix` ("_3"), the suffix stripped.
std::vector<std::pair<std::string, std::string>> strip_key_suffix(
    const std::map<std::string, std::string>& fields, std::string_view suffix);
// Entries whose key starts with `prefix` ("x2:"), the prefix stripped.
std::vector<std::pair<std::string, std::string>> strip_key_prefix(
    const std::map<std::string, std::string>& fields, std::string_view prefix);

}  // namespace keld
