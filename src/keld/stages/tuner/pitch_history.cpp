/*
 * Builds the editor's shared history, its buffers sized once here.
 */
#include "keld/stages/tuner/pitch_history.h"

#include <limits>

namespace keld {

std::shared_ptr<PitchHistory> pitch_history_new() {
    auto h = std::make_shared<PitchHistory>();
    // Atomics can't be moved, so resize() wouldn't compile; the vector is built full size and
    // moved in whole.
    h->frames = std::vector<std::atomic<float>>(HISTORY_FRAMES * HISTORY_FRAME_VALUES);
    for (auto& v : h->frames) v.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    h->ring = std::vector<std::atomic<float>>(HISTORY_RING);  // atomics value-initialise to 0
    return h;
}

}  // namespace keld
