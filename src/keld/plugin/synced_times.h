#pragma once
// The second step of every settings snapshot: time parameters that follow the tempo become
// milliseconds at the tempo in force, rate parameters with their sync switch on become cycles per
// second, the live chain order goes in, and the capture position is worked out.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "keld/plugin/snapshot_source.h"
#include "keld/records/section_order.h"
#include "keld/records/settings.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

// Note divisions a synced time can take, shortest first (index 0 .. 20; a quarter note is 1 beat).
inline constexpr std::array<DivisionEntry, 21> SYNC_DIVISIONS{{
    {"1/128", 0.03125f},   {"1/64T", 1.0f / 24.0f}, {"1/64", 0.0625f},      {"1/32T", 1.0f / 12.0f},
    {"1/64D", 0.09375f},   {"1/32", 0.125f},        {"1/16T", 1.0f / 6.0f}, {"1/32D", 0.1875f},
    {"1/16", 0.25f},       {"1/8T", 1.0f / 3.0f},   {"1/16D", 0.375f},      {"1/8", 0.5f},
    {"1/4T", 2.0f / 3.0f}, {"1/8D", 0.75f},         {"1/4", 1.0f},          {"1/2T", 4.0f / 3.0f},
    {"1/4D", 1.5f},        {"1/2", 2.0f},           {"1/2D", 3.0f},         {"1 Bar", 4.0f},
    {"2 Bars", 8.0f},
}};

inline constexpr double SYNC_BPM_MIN = 30.0;
inline constexpr double SYNC_BPM_MAX = 300.0;

// Milliseconds of a slot value at a tempo (clamped to 30 .. 300 BPM): a value above 20 counts as 20.
// Only for slot values >= 0. [thread-safe]
float synced_ms(std::int32_t division, double bpm) noexcept;

// Cycles per second of a bar division (0 "4 Bars" .. 15 "1/32", clamped into the list) at a tempo
// (clamped to 30 .. 300 BPM). [thread-safe]
float synced_rate(std::int32_t bar_division, double bpm) noexcept;

// Where the pitch capture records the vocal: `stored` when that section runs before the tuner in
// `order`, else 255 (the raw input). [thread-safe]
std::uint8_t capture_at(const ChainOrder& order, std::uint8_t stored) noexcept;

// Replaces the synced times of `s` from the 21 slots (negative: milliseconds, left alone) and the
// four rates whose sync switch is on, at `tempo` BPM. [audio-thread]
void apply_sync_times(const ParamHandles& params, const MsSyncSlots& slots, double tempo,
                      Settings& s) noexcept;

// `build_settings`, then the synced times and rates, the normalised live order from the 13 stored
// order bytes, and the capture position from "pe-capture-at". The capture field is read with one
// try of its lock; while the editor writes it, the value last read is used: the same value a read
// just before the editor's write would have seen, so the snapshot never waits. [audio-thread]
Settings settings_with_sync_times(SnapshotSource& src,
                                  std::span<const std::uint8_t, ORDER_LENGTH> stored_order,
                                  const MsSyncSlots& slots, double tempo) noexcept;

}  // namespace keld
