#pragma once
// The DELAY tab's body: the delay strip and the THROW strip on top, a timeline of two bars in
// sixteenth notes with one lane per tap (its on button, a bar up to the tap's time and a handle
// dragged along the lane, snapping to the GRID), and each tap's level, pan and tone beside its
// lane. A tap that is off keeps its bar and handle, drawn dim, and can still be dragged.
// [editor-thread], inside an ImGui window.

#include <array>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/panels/delay_strip.h"

namespace keld {

struct EditorState;
class HostSetter;

// The fixed colours of taps 1 to 6 (not the theme's).
inline constexpr std::array<Rgba, DELAY_TAP_COUNT> TAP_COLOURS{
    Rgba{150, 90, 255, 255}, Rgba{60, 210, 140, 255}, Rgba{255, 190, 60, 255},
    Rgba{60, 140, 255, 255}, Rgba{255, 120, 80, 255}, Rgba{200, 230, 90, 255}};

// Where the timeline's parts lie in a body area (L, T, R, B).
struct TapTimelineLayout {
    ControlRect strip;   // the delay strip: L, T .. R, T + 78
    ControlRect throws;  // the THROW strip: L, T + 80 .. R, T + 114
    ControlRect values;  // the tap value column: R - 318, T + 110 .. R, B
    ControlRect box;     // the timeline: L + 36, T + 126 .. R - 330, B - 20
    float lane = 0.0f;   // a lane's height, a sixth of the box's
};
[[nodiscard]] TapTimelineLayout tap_timeline_layout(const ControlRect& area) noexcept;  // [thread-safe]

// The tab body over `area`; it claims the whole area.
void delay_taps_timeline(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);

}  // namespace keld
