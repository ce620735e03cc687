#pragma once
// The editor's access to the stored step grid ("arp-grid"): a copy of exactly 32 steps to work
// on, and the replacement of the whole grid. Each holds the field's lock for the copy or the
// store alone; a broken lock reads as the default grid and is never written. No drawing here.
// [editor-thread] for everything below.

#include <array>
#include <vector>

#include "keld/editor/perform/arp_pattern.h"

namespace keld {

struct EditorState;

using ArpGrid32 = std::array<ArpStep, ARP_GRID_STEPS>;

// A grid as exactly 32 steps: a longer one cut after step 32, a shorter one filled with filler
// steps. [thread-safe]
[[nodiscard]] ArpGrid32 arp_grid_32(const std::vector<ArpStep>& grid) noexcept;

// The stored grid as 32 steps; the default grid ("xooo") when the field cannot be read.
[[nodiscard]] ArpGrid32 read_arp_grid(const EditorState& state);

// Replaces the stored grid; nothing when the lock is broken.
void replace_arp_grid(EditorState& state, std::vector<ArpStep> grid);

// Whether two working copies differ in any field; a level that is not a number counts as a
// change. [thread-safe]
[[nodiscard]] bool arp_grid_changed(const ArpGrid32& before, const ArpGrid32& after) noexcept;

}  // namespace keld
