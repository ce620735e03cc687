#pragma once
// The header's TRACKING button: switches the low-latency recording mode ("track") and shows the
// delay the singer hears. [editor-thread]

#include <string>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

// The delay shown, in ms: the lead's tracking delay while tracking is on and one is known (0 or
// more), else the reported latency.
[[nodiscard]] float tracking_shown_delay(bool on, float tracking_delay_ms,
                                         float reported_latency_ms) noexcept;
// "TRACKING", or while on "TRACKING · 13 ms" ("0 ms" below 0.95 ms).
[[nodiscard]] std::string tracking_caption(bool on, float shown_ms);
// The hover line for the state and delays.
[[nodiscard]] std::string tracking_hint(bool on, float shown_ms, float reported_latency_ms);

// Draws the button over `rect` (124 x 30 in the header); a click flips "track" in one gesture,
// with no undo step.
void tracking_button(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
