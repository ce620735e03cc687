#include "platform/window_fit.h"

#include <cmath>
#include <limits>

namespace platform {

float fit_scale_to_work_area(std::optional<float> host_scale, float user_scale, std::uint32_t window_height,
                             const ScreenMetrics& screen) noexcept {
    constexpr float BASE_DPI = 96.0f;
    constexpr std::uint32_t LOWEST_DPI = 48;        // below: the system's answer is not believed
    constexpr std::int64_t LOWEST_WORK_AREA = 201;  // px; a smaller work area is not fitted to
    constexpr float FRAME_ALLOWANCE = 90.0f;        // px at system scale 1: title bar and margins
    constexpr float SMALLEST_FIT = 0.3f;            // a fit at or below it is not used

    const bool host_given = host_scale && std::isfinite(*host_scale) && *host_scale > 0.0f;
    float sys = 1.0f;
    if (host_given)
        sys = *host_scale;
    else if (screen.system_dpi >= LOWEST_DPI)
        sys = static_cast<float>(screen.system_dpi) / BASE_DPI;
    const float wanted = user_scale * sys;
    if (!screen.work_area_height || *screen.work_area_height < LOWEST_WORK_AREA) return wanted;
    const float fit = (static_cast<float>(*screen.work_area_height) - FRAME_ALLOWANCE * sys) /
                      static_cast<float>(window_height);
    return fit > SMALLEST_FIT && fit < wanted ? fit : wanted;
}

WindowSize window_size_for_host(WindowSize logical, float fit) noexcept {
    const double s = static_cast<double>(fit);
    const auto side = [s](std::uint32_t length) -> std::uint32_t {
        constexpr double MAX_SIDE = std::numeric_limits<std::uint32_t>::max();
        const double v = std::round(static_cast<double>(length) * s);  // halves away from zero
        if (!(v > 0.0)) return 0;
        return v >= MAX_SIDE ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(v);
    };
    return {side(logical.width), side(logical.height)};
}

}  // namespace platform
