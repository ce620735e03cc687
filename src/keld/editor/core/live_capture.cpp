/*
 * Restarts or ends the shared voice analysis and tells when its results can be used for the new
 * capture.
 */
#include "keld/editor/core/live_capture.h"

#include <atomic>

#include "keld/editor/core/editor_state.h"

namespace keld {

void start_capture(EditorState& state, AnalysisMode mode) {
    TakeRecorder& take = *state.shared->take;
    take.analysis_source.store(static_cast<std::uint8_t>(mode), std::memory_order_relaxed);
    // The release makes the new source visible to a reader that acquires this count.
    take.analysis_generation.fetch_add(1, std::memory_order_release);
    state.live_analysis = static_cast<std::uint8_t>(mode);
    state.analysis_seen = take.analysis_updates.load(std::memory_order_acquire);
}

void stop_capture(EditorState& state) {
    start_capture(state, AnalysisMode::Off);
}

bool capture_ready(const EditorState& state) {
    if (state.live_analysis == static_cast<std::uint8_t>(AnalysisMode::Off)) return false;
    // Started at a count of 7, a capture is ready at 9.
    return state.shared->take->analysis_updates.load(std::memory_order_acquire) >= state.analysis_seen + 2;
}

}  // namespace keld
