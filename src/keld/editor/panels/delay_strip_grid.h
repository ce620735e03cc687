#pragma once
// The grids dragged delay taps snap to: seven rows of a name and a step in sixteenth notes, the
// last one (FREE) without snapping. The DELAY tab's GRID picker chooses a row (the editor state's
// `tap_grid`); the taps timeline snaps with it. No Dear ImGui here. [thread-safe]

#include <array>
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

}  // namespace keld
