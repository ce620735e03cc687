#pragma once
// What the assistant says and offers for each sound problem a question names ("why is it
// muddy?"): a short name, an explanation and the fix that waits for "fix it". Indexed by the
// problem group of the request classification. Data only. [thread-safe]

#include <array>
#include <span>
#include <string_view>

#include "keld/assistant/param_change.h"

namespace keld {

struct ProblemFix {
    std::string_view short_name;
    std::string_view explanation;
    std::span<const ParamChange> fix;  // plain values; Set or Add
};

extern const std::array<ProblemFix, 16> problem_fixes;

}  // namespace keld
