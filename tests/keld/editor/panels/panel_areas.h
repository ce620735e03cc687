#pragma once
// Where the panel tests draw, and work out the points they click from: a tab's body and the
// PERFORM page.

#include "keld/editor/core/control_response.h"

namespace keld::test_editor {

inline constexpr ControlRect TAB_BODY{20, 20, 1220, 600};
inline constexpr ControlRect PERFORM_PAGE{0, 40, 1240, 950};

}  // namespace keld::test_editor
