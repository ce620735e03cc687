#pragma once
// How big an editor window opens: the scale fitted to the screen's work area, and the size in
// pixels the host is told. The framework's editor shell uses it for both products.

#include <cstdint>
#include <optional>

namespace platform {

// Logical pixels (points), or pixels where said.
struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// What the system tells of the screen: its DPI and the height of the primary screen's work
// area (the screen without task bars), none when the query failed.
struct ScreenMetrics {
    std::uint32_t system_dpi = 96;
    std::optional<std::int64_t> work_area_height;
};

// The drawing scale: the user scale times the system scale (the host's when it gave one, else
// DPI / 96, 1.0 below 48 DPI), lowered so that a window of that height fits the work area
// (less 90 px of system scale for the frame) unless the fit would be 0.3 or less. A host scale
// that is not a finite positive number counts as not given. [thread-safe]
[[nodiscard]] float fit_scale_to_work_area(std::optional<float> host_scale, float user_scale,
                                           std::uint32_t window_height, const ScreenMetrics& screen) noexcept;

// The editor size in pixels, the window's and the one the host is told alike: the logical size
// times the fit, each side taken to the nearest integer (halves away from zero) and held to the
// u32 range. On X11 a host's sizes are physical pixels whatever scale it gave, so dividing by
// the host scale would report a window the drawing does not fill (or overflows). [thread-safe]
[[nodiscard]] WindowSize window_size_for_host(WindowSize logical, float fit) noexcept;

}  // namespace platform
