#include "keld/engine/pitch_history.h"

#include <limits>

namespace keld {

std::shared_ptr<PitchHistory> pitch_history_new() {
    auto h = std::make_shared<PitchHistory>();
    h->frames.assign(HISTORY_FRAMES * HISTORY_FRAME_VALUES, std::numeric_limits<float>::quiet_NaN());
    h->ring.assign(HISTORY_RING, 0.0f);
    return h;
}

}  // namespace keld
