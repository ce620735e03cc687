#pragma once
// Points and sizes for the drawing code: an ImVec2 from two floats.

#include <imgui.h>

namespace keld {

[[nodiscard]] inline ImVec2 v2(float x, float y) noexcept {
    return {x, y};
}

}  // namespace keld
