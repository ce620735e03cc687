#pragma once
// What the X server tells of the screen an editor opens on: the DPI set for Xft in the root
// window's resource database, and the height of the work area the window manager publishes.

#include <cstdint>
#include <optional>
#include <string_view>

using Display = struct _XDisplay;

namespace platform {

struct ScreenInfo {
    std::uint32_t dpi = 96;                        // Xft.dpi, else 96
    std::optional<std::int64_t> work_area_height;  // _NET_WORKAREA of the current desktop; none if absent
};

// The "Xft.dpi" value of a resource database text ("Xft.dpi:\t144"), rounded; none when the
// text has no such line or its value is not a positive number. [thread-safe]
[[nodiscard]] std::optional<std::uint32_t> parse_xft_dpi(std::string_view resources) noexcept;

// Reads both from the default screen's root window. [the thread that uses `display`]
[[nodiscard]] ScreenInfo read_screen_info(Display* display) noexcept;
// The same over a connection of its own to the default display; the defaults when there is
// no X server. [main-thread]
[[nodiscard]] ScreenInfo query_screen_info() noexcept;

}  // namespace platform
