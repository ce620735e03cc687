#pragma once
// The THROW strip of the DELAY tab, one row: the AUTO THROW dropdown and its popup, the THROW
// button (the vocal goes into the echoes while it is held), the throw echo's time in ms or synced
// with its TAP button, its drive, sweep and pitch, and the ducking source row. Parameters change
// through host gestures; only the popup's mode rows record an undo step.
// [editor-thread], inside an ImGui window.

#include <cstdint>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float AUTO_THROW_POPUP_W = 250.0f, AUTO_THROW_POPUP_H = 282.0f;

// The strip in a child area over `area` (34 points high, the delay tab body's second row).
void throw_strip_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);
// The strip as one horizontal row at the layout's cursor, items 4 points apart.
void throw_strip(const Ui& ui, HostSetter& setter, EditorState& state);

// The AUTO THROW dropdown over `rect` (104 x 28) and, while its open flag was set at the start of
// the frame, its popup. A click outside the popup and the dropdown closes it.
void throw_panel(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);
// Where the popup goes: at the dropdown's left edge, 4 points below it, or 4 points above it
// when it would end lower than 6 points above `screen_bottom`. [thread-safe]
[[nodiscard]] ControlRect auto_throw_popup_rect(const ControlRect& dropdown, float screen_bottom) noexcept;
// The popup's body over `popup`, drawn in the current window: mode rows (one undo step each; OFF
// and HOLD set `close`), the AUTO THROW ON phrase rows and the LEVEL row. `auto_throw` and
// `hold_mode` are "athrow" and "thrmode" as the frame began.
void auto_throw_popup(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& popup,
                      std::int64_t auto_throw, bool hold_mode, bool& close);
// The LEVEL row in a child area over `area`: "athrowlv" and its caption.
void throw_level_row(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& area);
void throw_level_controls(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
