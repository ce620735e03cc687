#pragma once
// The KNOB CURVES list of the graph editor's sidebar, without drawing: one row per route, grouped
// under a header row per section title ("OTHER" without one), sorted stably by group and then
// caption ("{source} -> {parameter}", byte order). [thread-safe]

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keld/records/mod_config.h"

namespace keld {

struct KnobCurveRow {
    std::string text;                  // the group of a header row, else the caption
    std::optional<std::size_t> route;  // index in the route list; none for a header row
    bool own_curve = false;            // the route has a curve of its own
    bool operator==(const KnobCurveRow&) const = default;
};

// `display_names[i]` names route i's parameter (the raw id where no parameter has it); a missing
// name reads as the raw id.
[[nodiscard]] std::vector<KnobCurveRow> knob_curve_rows(std::span<const ModRoute> routes,
                                                        std::span<const std::string> display_names);

}  // namespace keld
