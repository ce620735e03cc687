#pragma once
// Where the modulation tests draw: the whole editor window, the middle area right of the block
// that the modulation pages fill, and a point below it where the pointer rests between clicks.

#include "keld/editor/core/control_response.h"

namespace keld::test_editor::modulation_areas {

inline constexpr ControlRect WINDOW{0, 0, 1240, 954};
inline constexpr ControlRect PAGE{200, 0, 1240, 700};
inline constexpr float AWAY_X = 700, AWAY_Y = 900;

}  // namespace keld::test_editor::modulation_areas
