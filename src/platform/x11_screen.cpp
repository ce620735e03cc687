#include "platform/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace platform {

namespace {

constexpr std::string_view XFT_DPI = "Xft.dpi:";
constexpr std::uint32_t MAX_DPI = 4800;  // beyond any screen: a larger value is a broken setting

}  // namespace

std::optional<std::uint32_t> parse_xft_dpi(std::string_view resources) noexcept {
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        if (!line.starts_with(XFT_DPI)) continue;
        const std::string_view value = trim_ascii_space(line.substr(XFT_DPI.size()));
        double dpi = 0.0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        if (ec != std::errc{} || ptr != value.data() + value.size() || !(dpi >= 1.0) || dpi > MAX_DPI)
            return std::nullopt;
        return static_cast<std::uint32_t>(std::lround(dpi));
    }
    return std::nullopt;
}

ScreenInfo read_screen_info(Display* display) noexcept {
    ScreenInfo info;
    if (display == nullptr) return info;
    if (const char* resources = XResourceManagerString(display))
        if (const auto dpi = parse_xft_dpi(resources)) info.dpi = *dpi;

    const Window root = DefaultRootWindow(display);
    const Atom workarea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workarea == None) return info;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // One (x, y, width, height) per desktop; the first four are the current one's on most
    // window managers.
    if (XGetWindowProperty(display, root, workarea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && type == XA_CARDINAL && format == 32 && count >= 4)
        info.work_area_height = static_cast<std::int64_t>(reinterpret_cast<const long*>(data)[3]);
    if (data != nullptr) XFree(data);
    return info;
}

ScreenInfo query_screen_info() noexcept {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    const ScreenInfo info = read_screen_info(display);
    XCloseDisplay(display);
    return info;
}

}  // namespace platform
