#include "tarn/headphone_models.h"

#include <cmath>

namespace tarn {

float headphone_point_hz(std::size_t i) noexcept {
    return 20.0f * std::exp2(static_cast<float>(i) / 6.0f);
}

}  // namespace tarn
