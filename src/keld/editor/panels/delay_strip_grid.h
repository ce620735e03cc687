#pragma once
// The grids dragged delay taps snap to: seven rows of a name and a step in sixteenth notes, the
// last one (FREE) without snapping. The DELAY tab's GRID picker chooses a row (the editor state's
// `tap_grid`); the taps timeline snaps with it. No Dear ImGui here. [thread-safe]

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace keld {

struct DelayGrid {
    std::string_view name;
    double step = 0.0;  // sixteenths; 0 = no snapping
};

inline constexpr std::array<DelayGrid, 7> DELAY_GRIDS{
    DelayGrid{"1/16", 1.0},        DelayGrid{"1/16T", 2.0 / 3.0}, DelayGrid{"1/32", 1.0 / 2.0},
    DelayGrid{"1/32T", 1.0 / 3.0}, DelayGrid{"1/64", 1.0 / 4.0},  DelayGrid{"1/64T", 1.0 / 6.0},
    DelayGrid{"FREE", 0.0}};

// The row of a stored index; an index beyond the table is the last row (FREE).
[[nodiscard]] constexpr const DelayGrid& delay_grid_at(std::size_t index) noexcept {
    return DELAY_GRIDS[index < DELAY_GRIDS.size() ? index : DELAY_GRIDS.size() - 1];
}

inline constexpr double TAP_TIME_MIN = 0.25, TAP_TIME_MAX = 32.0;  // sixteenths: the timeline's two bars

// The time a tap dragged to `v` sixteenths takes: v limited to [0.25, 32], then, unless the grid
// is FREE, the nearest whole number of steps (halves away from zero) and at least min(step, 0.5).
// So the last step ends exactly at 32 and the smallest time is 0.5 on the 1/16, 1/16T and 1/32
// grids, 1/3 on 1/32T and 1/64T, 0.25 on 1/64 and FREE. NaN reads as the smallest time.
[[nodiscard]] inline double snap_tap_time(double v, const DelayGrid& grid) noexcept {
    v = std::isnan(v) ? TAP_TIME_MIN : std::clamp(v, TAP_TIME_MIN, TAP_TIME_MAX);
    if (grid.step <= 0.0) return v;
    v = std::round(v / grid.step) * grid.step;
    return std::min(std::max(v, std::min(grid.step, 0.5)), TAP_TIME_MAX);
}

}  // namespace keld
