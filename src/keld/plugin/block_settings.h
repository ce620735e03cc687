#pragma once
// The last step of a block's settings: what only the running instance knows (tempo in force, the
// editor's solo, compare and level-match states, the vocal-bus values from the lead, held notes,
// render mode) laid over the snapshot; and the snapshots of the four section copies, in which only
// the copied sections can run.

#include <array>
#include <cstdint>
#include <optional>

#include "keld/engine/chain_engine.h"
#include "keld/plugin/copy_tables.h"
#include "keld/plugin/snapshot_source.h"
#include "keld/records/settings.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

// A lead tempo in force (the vocal bus's tempo follow), with its BPM.
struct LeadTempo {
    bool active = false;
    double bpm = 0.0;
};

// What the block entry gathers for `block_settings`.
struct BlockContext {
    double host_tempo = 120.0;  // the transport tempo, 120 when the host gives none
    LeadTempo lead_tempo;
    bool lead_found = false;  // this backing instance has a fresh lead
    std::array<float, 2> lead_readings{};
    std::uint8_t lead_key = 0;
    NoteMap lead_note_map{};
    bool render_best = false;  // offline with "hqexp" on
    NoteSet live_notes = 0;
    NoteSet arp_notes = 0;
    std::array<std::uint8_t, 16> played{};
    std::uint8_t played_n = 0;
    bool capture = false;
    bool probe = false;
};

// Every time parameter in milliseconds.
inline constexpr MsSyncSlots ALL_MS = [] {
    MsSyncSlots slots{};
    slots.fill(-1);
    return slots;
}();

// The shared-state values the block settings read, copied by the block entry from the shared state
// (plain reads of cells the editor writes; a change mid-block takes effect at the next snapshot).
struct BlockShared {
    std::uint64_t solo_mask = 0;  // bit i = section id i; 0 = whole chain
    std::uint8_t mb_solo = 0;
    std::uint8_t img_solo = 0;
    std::uint8_t compare_mask = 0;  // bit 0 multiband, bit 1 imager
    float level_match = 0.0f;
    bool offline = false;
    bool arp_stopped = false;
    std::array<std::uint8_t, ORDER_LENGTH> chain_order = DEFAULT_ORDER;
    MsSyncSlots time_sync = ALL_MS;  // main parameter set; -1: milliseconds
    std::array<MsSyncSlots, COPY_COUNT> copy_time_sync{ALL_MS, ALL_MS, ALL_MS, ALL_MS};
};

struct SharedState;

// The block settings' values of the shared state, each one relaxed load. [audio-thread]
BlockShared block_shared_read(const SharedState& shared) noexcept;

// Switches off every section whose bit is clear; tune, harmony and pitch edit as the solo rules
// say (harmony soloed alone keeps the tuner running as its pitch source). [audio-thread]
void apply_solo_mask(Settings& s, std::uint64_t mask) noexcept;

// The main chain's snapshot for this block (or modulation slice). Never waits, never allocates.
// [audio-thread]
Settings block_settings(const BlockContext& ctx, SnapshotSource& src, const BlockShared& shared) noexcept;

// The snapshots of the four copies, into `out` in place (a copy that does not run is left absent,
// its settings not cleared): copy k runs only when one of its flags is set and `copies[k]` holds its
// parameters (null: no copy). Built at the lead tempo or the host tempo; the FX tempo, bypass and
// sidechain ducking follow the main snapshot. Never waits, never allocates. [audio-thread]
void copy_settings(std::array<std::optional<Settings>, COPY_COUNT>& out, const CopyFlags& flags,
                   std::array<SnapshotSource*, COPY_COUNT> copies, const BlockShared& shared,
                   double host_tempo, LeadTempo lead_tempo, const Settings& main) noexcept;

}  // namespace keld
