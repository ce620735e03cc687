#include "keld/editor/frame/cpu_meter_bars.h"

#include <algorithm>
#include <cmath>

namespace keld {

float cpu_meter_scale(std::span<const float> shares) noexcept {
    float scale = 1.0f;
    for (const float share : shares)
        if (!std::isnan(share)) scale = std::max(scale, share);
    return scale;
}

float cpu_bar_fill(float share, float scale) noexcept {
    const float fill = share / scale;
    return std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

}  // namespace keld
