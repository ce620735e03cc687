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

// Where the pitch capture records the vocal: `stored` when that section runs before the tuner in
// `order`, else 255 (the raw input). [thread-safe]
std::uint8_t capture_at(const ChainOrder& order, std::uint8_t stored) noexcept;

// Replaces the synced times of `s` from the 21 slots (negative: milliseconds, left alone) and the
// four rates whose sync switch is on, at `tempo` BPM. [audio-thread]
void apply_sync_times(const ParamHandles& params, const MsSyncSlots& slots, double tempo,
                      Settings& s) noexcept;

// `kept_settings`, then the synced times and rates, the normalised live order from the 13 stored
// order bytes, and the capture position from "pe-capture-at". The capture field is read with one
// try of its lock; while the editor writes it, the value last read is used: the same value a read
// just before the editor's write would have seen, so the snapshot never waits. [audio-thread]
Settings settings_with_sync_times(SnapshotSource& src,
                                  std::span<const std::uint8_t, ORDER_LENGTH> stored_order,
                                  const MsSyncSlots& slots, double tempo) noexcept;

}  // namespace keld
