#pragma once
// The section copies as the engine reads them: which sections each copy runs, where each copy
// sits in the chain and how it is mixed, from the persisted section-copy fields. A copy k (0 .. 3)
// carries the parameters "x2_" .. "x5_"; a column (0 .. 6) is a copyable section's slot.

#include <array>
#include <cstdint>

#include "keld/engine/chain_engine.h"
#include "keld/engine/section_copies.h"
#include "keld/plugin/snapshot_fields.h"
#include "keld/records/copy_opt.h"

namespace keld {

inline constexpr std::uint8_t COPY_POSITION_NONE = 0xFE;   // the copy does not run that section
inline constexpr std::uint8_t COPY_POSITION_UNSET = 0xFF;  // it does, with no stored position

using CopyPositions = std::array<std::array<std::uint8_t, COPY_SLOTS>, COPY_COUNT>;
using CopyOptions = std::array<std::array<CopyOpt, COPY_SLOTS>, COPY_COUNT>;
using CopyFlags = std::array<CopySlotFlags, COPY_COUNT>;

// The two tables of one refresh, cached by the block entry between refreshes.
struct CopyTables {
    CopyPositions positions;
    CopyOptions options;
};

// Options of every copy cell: "section-copies-opts" over the defaults, range-checked; a later entry
// for a cell wins, entries outside 7 x 4 are ignored. All defaults while the field is busy or
// broken. Never waits, never allocates. [audio-thread]
CopyOptions copy_options_table(const SnapshotFields& fields) noexcept;

// Position of every copy cell: 0xFE for a section the copy does not run, else the first matching
// "section-copies-at" position, or 0xFF when none is stored. All 0xFE while "section-copies" is busy
// or broken; a busy "section-copies-at" counts as absent. Never waits. [audio-thread]
CopyPositions copy_positions_table(const SnapshotFields& fields) noexcept;

// Which sections each copy runs, from "section-copies"; all false while busy or broken.
// [audio-thread]
CopyFlags copy_section_flags(const SnapshotFields& fields) noexcept;

}  // namespace keld
