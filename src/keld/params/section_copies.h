#pragma once
// The four section copies (2 to 5): each a complete parameter set of its own, of which the
// parameters of EQ, DYNAMICS, TONE, FX, RACK, DELAY and REVERB are host parameters with the ids
// "x2_" .. "x5_" + id, display names "[k] " + name and groups "Copy k SECTION/...".

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/param_list.h"

namespace keld {

struct KeldParams;
struct KeldParamsInit;

inline constexpr std::size_t SECTION_COPY_COUNT = 4;
inline constexpr std::size_t COPY_PARAM_COUNT = 362;  // exposed parameters per copy
inline constexpr std::size_t FIRST_COPY_NUMBER = 2;

// Id prefix of copy index i (0 = copy 2).
inline constexpr std::array<std::string_view, SECTION_COPY_COUNT> SECTION_COPY_PREFIX{"x2_", "x3_", "x4_",
                                                                                      "x5_"};

// The sections whose parameters a copy exposes.
inline constexpr std::array<std::string_view, 7> COPYABLE_SECTIONS{"EQ",   "DYNAMICS", "TONE",  "FX",
                                                                   "RACK", "DELAY",    "REVERB"};

struct SectionCopies {
    std::vector<std::shared_ptr<KeldParams>> copies;  // index 0 = copy 2; empty in a copy itself
    fw::ParamList entries;  // the exposed parameters, copy 2's first; pointing into `copies`
};

// Four copies, each built with `keld_params_new(init, true)`, their exposed parameters renamed
// in place. Allocates. [main-thread]
SectionCopies build_section_copies(const KeldParamsInit& init);

// Appends `copies.entries` to `out`, each group g as "Section Copies/g" ("Section Copies" when g
// is empty). Allocates. [any thread]
void append_section_copy_entries(fw::ParamList& out, const SectionCopies& copies);

}  // namespace keld
