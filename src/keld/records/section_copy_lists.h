#pragma once
// The three section-copy lists as they are read from a stored state: each entry names a cell
// (copyable section slot 0 .. 6, copy 0 .. 3), so no list needs more than 28 entries. A stored
// list may hold anything; reading keeps exactly what the copy tables would use and drops the rest,
// so the work a block spends on them stays bounded whatever a project holds.

#include <span>
#include <vector>

#include "keld/records/chain_side.h"

namespace keld {

inline constexpr std::size_t COPY_CELLS = COPY_SLOTS * COPY_COUNT;

// Cells in range, each once (the first entry of a cell: a repeat adds nothing). [thread-safe]
[[nodiscard]] std::vector<SectionCopy> section_copies_read(std::span<const SectionCopy> stored);
// Cells in range, each once; the first position of a cell is the one the tables use. [thread-safe]
[[nodiscard]] std::vector<SectionCopyAt> section_copies_at_read(std::span<const SectionCopyAt> stored);
// Cells in range, each once; a later entry for a cell wins, at the place of its last entry.
// [thread-safe]
[[nodiscard]] std::vector<SectionCopyOpt> section_copies_opts_read(std::span<const SectionCopyOpt> stored);

}  // namespace keld
