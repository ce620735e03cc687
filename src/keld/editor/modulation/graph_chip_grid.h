#pragma once
// The grid the graph editors lay their preset and pattern chips on: 86 x 25 chips on a 92 x 30
// pitch, as many per row as the width takes (at least one). [thread-safe]

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr float GRAPH_CHIP_PITCH_X = 92.0f, GRAPH_CHIP_PITCH_Y = 30.0f;
inline constexpr float GRAPH_CHIP_W = 86.0f, GRAPH_CHIP_H = 25.0f;

[[nodiscard]] inline std::size_t graph_chips_per_row(float width) noexcept {
    const float fit = std::floor((width + 6.0f) / GRAPH_CHIP_PITCH_X);
    return fit >= 1.0f ? static_cast<std::size_t>(std::min(fit, 64.0f)) : 1;
}
[[nodiscard]] inline std::size_t graph_chip_rows(std::size_t count, std::size_t per_row) noexcept {
    return (count + per_row - 1) / per_row;
}
// Chip i of a grid whose first row's top-left corner is (left, top).
[[nodiscard]] inline ControlRect graph_chip_rect(float left, float top, std::size_t i,
                                                 std::size_t per_row) noexcept {
    const float x = left + GRAPH_CHIP_PITCH_X * static_cast<float>(i % per_row);
    const float y = top + GRAPH_CHIP_PITCH_Y * static_cast<float>(i / per_row);
    return {x, y, x + GRAPH_CHIP_W, y + GRAPH_CHIP_H};
}

}  // namespace keld
