#pragma once
// The same-loudness compare as the audio thread and the editor share it: the editor takes the
// current loudness as the reference when the sound changes; the audio thread plays the changed
// sound at the reference loudness and publishes the factor it applies. Part of the plug-in's
// shared block; the compare badge is handed this record alone.
//
// Every cell is an atomic, used relaxed.

#include <atomic>

namespace keld {

struct LevelMatchCells {
    // Reference loudness (linear); 0 = none. The editor sets it and clears it; the audio thread
    // clears it while the editor is closed.
    std::atomic<float> reference{0.0f};
    std::atomic<float> loudness_now{0.0f};  // linear
    std::atomic<float> gain{0.0f};          // linear factor
};

}  // namespace keld
