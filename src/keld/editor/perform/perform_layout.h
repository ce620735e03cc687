#pragma once
// Where the PERFORM page puts things, from the page rectangle: the MORPH column with its square
// pad, and the FX PADS column with its grid of eight pads. Also the mapping between the pad's
// screen points and morph positions (0..1 each, x to the right, y down). No drawing.
// [thread-safe] for everything below.

#include <array>
#include <cstddef>
#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

// The dot stays this far inside the pad's edges: positions 0 and 1 sit 10 pt in.
inline constexpr float MORPH_PAD_MARGIN = 10.0f;

struct PerformLayout {
    ControlRect page;
    float x0 = 0.0f;    // the MORPH column's left edge
    ControlRect pad;    // the MORPH pad: a square of side `side`
    float side = 0.0f;  // never below 0
    float xf = 0.0f;    // the FX PADS column: xf .. xr
    float xr = 0.0f;
    float area_bottom = 0.0f;  // the pad grid's lower limit
    float pad_w = 0.0f, pad_h = 0.0f;
};

// The layout for `page`; `board_open` while the EDIT PADS board takes the lower part.
[[nodiscard]] PerformLayout perform_layout(const ControlRect& page, bool board_open) noexcept;

// Pad i (0..7): column i mod 2, row i div 2.
[[nodiscard]] ControlRect fx_pad_rect(const PerformLayout& l, std::size_t i) noexcept;

// The morph position under a screen point, each coordinate clamped to 0..1. The inner side is
// kept at 1 pt or more so a page too short for the pad still gives finite positions; a
// non-finite point gives 0.
[[nodiscard]] std::array<float, 2> morph_position_at(const ControlRect& pad, float px, float py) noexcept;
// The screen point of a morph position.
[[nodiscard]] std::array<float, 2> morph_point_of(const ControlRect& pad, float x, float y) noexcept;

// The blend read-out: "Verse 25%  ·  Hook 25%  ·  Bridge 25%  ·  Ad-Lib 25%".
[[nodiscard]] std::string morph_readout(float x, float y);

}  // namespace keld
