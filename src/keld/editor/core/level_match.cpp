/*
 * Notes when the sound changed and, if needed, captures a loudness reference to compare against.
 */
#include "keld/editor/core/level_match.h"

namespace keld {

void mark_level_match_change(EditorState& state) {
    const auto lmatch = state.param_list.find("lmatch");
    // The unmodulated value decides, so modulation cannot switch this on or off.
    if (!lmatch || lmatch->param->unmodulated_plain() <= 0.5f) return;
    state.level_match_time = EditorState::Clock::now();
    SharedState& shared = *state.shared;
    const float now = shared.level_match.loudness_now.load(std::memory_order_relaxed);
    // A NaN reference counts as none held.
    if (!(shared.level_match.reference.load(std::memory_order_relaxed) > 0.0f) && now > LEVEL_MATCH_FLOOR)
        shared.level_match.reference.store(now, std::memory_order_relaxed);
}

}  // namespace keld
