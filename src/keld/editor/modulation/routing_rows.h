#pragma once
// The ROUTINGS list body of the MODULATION page: one row per route with its source, target, a
// depth bar that is clicked or dragged (middle 0, ends -1 and +1, Shift-drag a quarter of the
// rate, double-click 25 %), CURVE and X. It edits depths in the caller's working copy and reports
// the row whose X or CURVE was clicked; it never adds or removes routes itself.
// [editor-thread], inside an ImGui window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "keld/editor/core/control_response.h"
#include "keld/records/mod_config.h"

namespace keld {

// The rows in a scroll area over `list` (at most its height), `content_height` high, rows of
// `row_height` 4 points apart, as wide as `width` less 14. `target_names` holds one name per route
// (a route past its end shows its raw target id); `hint` takes the hovered bar's or CURVE's text;
// `remove` the index of a row whose X was clicked; `curve` the (target, source) whose CURVE was.
void routing_rows(const Ui& ui, const ControlRect& list, float content_height, std::span<ModRoute> routes,
                  float row_height, const ControlRect& width, std::span<const std::string> target_names,
                  std::string& hint, std::optional<std::size_t>& remove,
                  std::optional<std::pair<std::string, std::uint8_t>>& curve);

}  // namespace keld
