#pragma once
// What the toolkit's control tests share: the accent they draw controls in (so that its vertices
// can be counted), the pointer positions on a scale-1 knob at the panel's first layout position
// (8, 8), and the tolerance of the values they read back.

#include "keld/editor/core/palette.h"

namespace keld::test_editor::controls {

inline constexpr Rgba ACCENT{10, 200, 30, 255};
inline constexpr float FACE_X = 49.0f, FACE_Y = 44.0f;  // the knob's face centre
inline constexpr float AWAY = 600.0f;                   // far from every control
inline constexpr float EPS = 1e-5f;

}  // namespace keld::test_editor::controls
