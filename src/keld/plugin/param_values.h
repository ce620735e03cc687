#pragma once
// Small operations over the parameter list and stored records that editor panels share: the
// value list a stored chain side keeps, and the comparisons and copy that let the editor skip
// writes and undo steps that would change nothing.

#include <span>
#include <vector>

#include "framework/param_list.h"
#include "keld/records/chain_side.h"
#include "keld/records/macro_def.h"
#include "keld/records/mod_config.h"
#include "keld/records/param_snapshot.h"

namespace keld {

// (id, unmodulated normalised value) of every parameter in list order, leaving out "byp", the
// performance controls and the match parameters. Allocates. [main-thread, editor]
[[nodiscard]] ParamSnapshot snapshot_param_values(std::span<const fw::ParamEntry> entries);

// Field by field, stopping at the first difference: names and ids by bytes, values as numbers
// (a NaN equals nothing, itself included). Lists of another length differ. [thread-safe]
[[nodiscard]] bool macro_defs_eq(std::span<const MacroDef> a, std::span<const MacroDef> b) noexcept;

// The non-parameter part of an undo step: modulation and the section-copy layout.
struct UndoExtra {
    ModConfig mod_cfg;
    std::vector<SectionCopy> section_copies;
    std::vector<SectionCopyAt> section_copies_at;
    std::vector<SectionCopyOpt> section_copies_opts;
    std::vector<SectionCopyName> section_copies_names;
    std::vector<SectionOpt> section_opts;
};

// The modulation configuration first, then the five lists in order; floats as numbers. Members
// are compared one by one, never as raw bytes, so padding is never read. [thread-safe]
[[nodiscard]] bool undo_extra_eq(const UndoExtra& a, const UndoExtra& b) noexcept;

// A deep copy: every list copied. Allocates. [main-thread, editor]
[[nodiscard]] ChainSide chain_snapshot_clone(const ChainSide& side);

}  // namespace keld
