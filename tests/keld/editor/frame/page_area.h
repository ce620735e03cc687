#pragma once
// The area the ASSIST and MATCH page tests draw their page in: the editor less a 10-point margin.

#include "keld/editor/core/control_response.h"

namespace keld::test_editor {

inline constexpr ControlRect PAGE_AREA{10, 10, 1230, 940};

}  // namespace keld::test_editor
