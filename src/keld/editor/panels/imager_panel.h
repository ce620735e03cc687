#pragma once
// The IMAGER tab's body: WIDTH BY FREQUENCY (three band widths with live width bars, the two
// crossovers and Spread) and M/S TONE · MOVEMENT, with the band solos and HOLD = BYPASS on the
// heading line. [editor-thread], inside an ImGui window (the captions are GUI-free).

#include <array>
#include <functional>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The range captions of the low, mid and high width knobs from the two crossovers:
// "below 250 Hz", "250 - 4.0k Hz", "above 4.0k Hz". [thread-safe]
[[nodiscard]] std::array<std::string, 3> imager_band_captions(float low_split, float high_split);

// The body over `area`; it claims 284 points of height from the layout.
void imager_width_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);
// Column `column` (0..5) of `row`, in a child area laid out top-down and centred.
void imager_cell(const Ui& ui, const ControlRect& row, int column, const std::function<void()>& draw);
// The live width of band 0..2 as a 64 x 6 bar at the layout's cursor.
void band_width_meter(const Ui& ui, EditorState& state, int band);

}  // namespace keld
