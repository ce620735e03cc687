#pragma once
// The area the pitch edit tests draw the panel over: 0, 0 .. 1000, 700, the roll from (34, 66)
// to (988, 670), 32 beats across.

#include "keld/editor/core/control_response.h"

namespace keld::test_editor {

inline constexpr ControlRect AREA{0, 0, 1000, 700};
inline constexpr float ROLL_X0 = 34, ROLL_X1 = 988, ROLL_Y0 = 66, ROLL_Y1 = 670;

}  // namespace keld::test_editor
