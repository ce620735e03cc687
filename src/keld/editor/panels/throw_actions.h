#pragma once
// What the THROW strip decides without drawing: the AUTO THROW dropdown's caption and the echo
// time a run of TAP clicks gives. No Dear ImGui here. [editor-thread]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keld {

// "THROW: OFF" or "THROW: HOLD" without automatic throws, else "AUTO: ECHO", "WASH" or "BOTH"
// (values above 3 count as 3).
[[nodiscard]] std::string throw_panel_label(std::int64_t auto_throw, bool hold_mode);
// Records a TAP at `now` (s) in `tap_times` (the list the tempo TAP shares) after dropping taps
// 2.5 s old or older; from the second tap on, the average interval in ms within 1 .. 2000.
[[nodiscard]] std::optional<float> echo_tap_ms(std::vector<double>& tap_times, double now);

}  // namespace keld
