#pragma once
// How much of a stored list or text the product can use, and the readers' trimming to it. A
// stored state may hold lists of any length and texts of any size; reading a persisted field keeps
// no more than the product uses, so what it saves again stays as small as a fully used state and
// loads again under the state limit. Trimming keeps the meaning: lists whose readers take the first
// entries keep the first ones, lists of slots keep the entry that counts for each slot, and a text
// is cut at a character boundary.
//
// Index
// - [SECTION] Caps
// - [SECTION] Trimming

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "keld/params/nested_groups.h"
#include "keld/params/persisted_fields.h"
#include "keld/params/section_copies.h"
#include "keld/params/top_level_params.h"
#include "keld/records/ab_state.h"
#include "keld/records/chain_side.h"
#include "keld/records/custom_theme.h"
#include "keld/records/macro_def.h"
#include "keld/records/mod_config.h"
#include "keld/records/mod_sources.h"
#include "keld/records/pad_config.h"
#include "keld/records/param_snapshot.h"
#include "keld/records/section_copy_lists.h"
#include "keld/records/section_order.h"
#include "keld/records/stage_settings.h"
#include "keld/records/tempo_divisions.h"
#include "keld/records/voice_profile.h"

namespace keld {

// [SECTION] Caps

// Texts. Names are shown in one line of a slot, tab or list; parameter ids are 1 to 9 bytes plus
// a copy's "x2_", so no id the product knows reaches the cap and a cut id never becomes one.
inline constexpr std::size_t STORED_NAME_BYTES = 256;
inline constexpr std::size_t STORED_ID_BYTES = 32;
// A MIDI map key: a parameter id, or "act:" with an action code and the button's caption.
inline constexpr std::size_t STORED_MIDI_KEY_BYTES = STORED_NAME_BYTES;

// Lists inside the records.
inline constexpr std::size_t STORED_SNAPSHOT_VALUES =
    TOP_LEVEL_PARAM_COUNT + NESTED_PARAM_COUNT + SECTION_COPY_COUNT * COPY_PARAM_COUNT;  // 2179
inline constexpr std::size_t STORED_MACROS = 8;
inline constexpr std::size_t STORED_MACRO_TARGETS = 64;   // a macro moves its first 64 targets
inline constexpr std::size_t STORED_MIDI_SLOTS = 256;     // 128 controllers, then 128 notes
inline constexpr std::size_t STORED_PITCH_STEPS = 65536;  // the take recorder's 1/16-beat cells
// A drawn curve: the smooth brush puts one point in each of 64 columns, the stepped one two per
// grid column; points added by hand come on top.
inline constexpr std::size_t STORED_CURVE_POINTS = 256;
// A recorded morph path is resampled to 64 points; one drawn without length is stored as drawn,
// every point in one place.
inline constexpr std::size_t STORED_MORPH_POINTS = 64;
inline constexpr std::size_t STORED_THEME_SLOTS = 19;

// Top-level lists of the persisted fields, by key. Fields not listed here are no lists.
struct StoredListCap {
    std::string_view key;
    std::size_t entries;
};

inline constexpr std::array<StoredListCap, 30> STORED_LIST_CAPS{{
    {"harm-snaps", HARM_SNAP_SLOTS},
    {"macros", STORED_MACROS},
    {"midi-map", STORED_MIDI_SLOTS},
    {"midi-map-opts", STORED_MIDI_SLOTS},
    {"scenes", SCENE_SLOTS},
    {"pad-cfg", PAD_COUNT},
    {"locks", SECTION_COUNT},
    {"pitch-edits", STORED_PITCH_STEPS},
    {"pitch-capture", STORED_PITCH_STEPS},
    {"pitch-gains", STORED_PITCH_STEPS},
    {"pitch-cuts", STORED_PITCH_STEPS},
    {"pitch-fx", STORED_PITCH_STEPS},
    {"pitch-shifts", STORED_PITCH_STEPS},
    {"section-copies", COPY_CELLS},
    {"section-copies-at", COPY_CELLS},
    {"section-copies-opts", COPY_CELLS},
    {"section-copies-names", COPY_CELLS},
    {"section-opts", SECTION_COUNT},
    {"scene-chains", SCENE_SLOTS},
    {"copy-frozen", COPY_CELLS},
    {"arp-grid", ARP_STEP_COUNT},
    {"morph-path", STORED_MORPH_POINTS},
    {"chain-order", ORDER_LENGTH},
    {"ms-sync", MS_SYNC_SLOT_COUNT},
    {"section-names", SECTION_COUNT},
    // Lists inside "mod-cfg".
    {"mod-cfg.routes", MAX_MOD_ROUTES},
    {"mod-cfg.lfo", LFO_COUNT},
    {"mod-cfg.seq", SEQ_COUNT},
    {"mod-cfg.seq.vals", SEQ_MAX_STEPS},
    {"mod-cfg.ccs", CCS_COUNT},
}};

// The cap of the list stored under `key`; 0 for a key that holds no list. [thread-safe]
[[nodiscard]] constexpr std::size_t stored_list_cap(std::string_view key) noexcept {
    for (const StoredListCap& row : STORED_LIST_CAPS)
        if (row.key == key) return row.entries;
    return 0;
}

// [SECTION] Trimming. Each trims a value just read from a stored field whose top-level list cap is
// `entries` (0 for a field that is no list). Allocates. [main-thread]

// A text cut to at most `bytes` bytes without splitting a UTF-8 sequence.
void keep_text(std::string& text, std::size_t bytes);

template <class T>
requires(std::is_arithmetic_v<T>) void keep_stored(T&, std::size_t) {}
void keep_stored(std::string& name, std::size_t entries);
void keep_stored(ParamSnapshot& snapshot, std::size_t entries);
void keep_stored(std::vector<std::optional<ParamSnapshot>>& slots, std::size_t entries);
void keep_stored(std::optional<CustomTheme>& theme, std::size_t entries);
void keep_stored(AbState& ab, std::size_t entries);
void keep_stored(std::vector<MacroDef>& macros, std::size_t entries);
void keep_stored(std::vector<MidiMapping>& midi_map, std::size_t entries);
void keep_stored(std::vector<MidiMappingOpt>& opts, std::size_t entries);
void keep_stored(ModConfig& config, std::size_t entries);
void keep_stored(std::vector<PadConfig>& pads, std::size_t entries);
void keep_stored(std::vector<std::string>& locks, std::size_t entries);
// A pitch list: steps in the take's range, the last entry of a step (the one that counts).
void keep_stored(std::vector<StepValue>& steps, std::size_t entries);
void keep_stored(std::vector<std::uint32_t>& cuts, std::size_t entries);
void keep_stored(std::vector<StepWord>& steps, std::size_t entries);
void keep_stored(std::vector<SectionCopy>& copies, std::size_t entries);
void keep_stored(std::vector<SectionCopyAt>& copies, std::size_t entries);
void keep_stored(std::vector<SectionCopyOpt>& copies, std::size_t entries);
void keep_stored(std::vector<SectionCopyName>& names, std::size_t entries);
void keep_stored(std::vector<SectionOpt>& options, std::size_t entries);
void keep_stored(ChainMorph& morph, std::size_t entries);
void keep_stored(std::vector<std::optional<ChainSide>>& chains, std::size_t entries);
void keep_stored(std::vector<FrozenCopy>& frozen, std::size_t entries);
void keep_stored(std::vector<ArpStep>& steps, std::size_t entries);
void keep_stored(std::vector<MorphPoint>& path, std::size_t entries);
// A section order: one longer than an order is read as the standard order, so it keeps that.
void keep_stored(std::vector<std::uint8_t>& order, std::size_t entries);
void keep_stored(std::vector<MsSyncEntry>& sync, std::size_t entries);
void keep_stored(std::vector<SectionName>& names, std::size_t entries);
void keep_stored(std::optional<MatchRef>& reference, std::size_t entries);

}  // namespace keld
