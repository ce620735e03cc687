#pragma once
// The five-row summary of what a section does per frequency region (LOW SHELF .. HIGH SHELF in
// the region colours): "same" under 0.3 dB, else the signed change. The EQ view's WHAT CHANGED and
// the TONE view's TONE EQ ADDS / REMOVES. [editor-thread], inside an ImGui window.

#include <array>
#include <string>

#include "keld/editor/core/fit_painters.h"

namespace keld {

// A region's change as the list shows it: "same" (`same` true) when its size is below 0.3 dB or
// it is not a number, else "+1.2 dB" / "-3.4 dB". [thread-safe]
struct BandChangeText {
    std::string text;
    bool same = true;
};
[[nodiscard]] BandChangeText band_change_text(float change_db);

// The rows from (x, y), 19 points apart, each 150 x 16.
void band_change_list(const Painter& painter, float x, float y, const std::array<float, 5>& changes_db);

}  // namespace keld
