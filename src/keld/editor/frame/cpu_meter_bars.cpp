#include "keld/editor/frame/cpu_meter_bars.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/float_convert.h"

namespace keld {

float cpu_meter_scale(std::span<const float> shares) noexcept {
    float scale = 1.0f;
    for (const float share : shares)
        if (!std::isnan(share)) scale = std::max(scale, share);
    return scale;
}

float cpu_bar_fill(float share, float scale) noexcept {
    const float fill = share / scale;
    return clamp01(fill);
}

}  // namespace keld
