/*
 * Turns the live analysis into a voice profile and carries a LISTEN & DIAGNOSE run to its end.
 * Both the finish and the seconds readout go through live_profile, so they agree on when a capture
 * is readable. A finished run only leaves its fixes pending and its report in the log; no
 * parameter is set here.
 */
#include "keld/editor/assistant/listen_run.h"

#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>

#include "keld/assistant/listen_diagnosis.h"
#include "keld/editor/assistant/assist_changes.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"
#include "keld/stages/take/analysis_publication.h"

namespace keld {
namespace {

constexpr std::size_t INTEGRATED_LOUDNESS = 2;

}  // namespace

std::optional<Profile> live_profile(const EditorState& state) {
    if (!capture_ready(state)) return std::nullopt;
    std::array<float, LIVE_ANALYSIS_VALUES> values{};
    // Fails while the values are being rewritten, so a half-updated set never becomes a profile.
    if (!read_analysis_values(*state.shared->take, values)) return std::nullopt;
    const std::optional<Profile> p = profile_from_values(values);
    return p ? std::optional(finite_profile(*p)) : std::nullopt;
}

void finish_listen_diagnosis(EditorState& state) {
    if (!state.diagnose_running || state.live_analysis == 0) return;
    const std::optional<Profile> profile = live_profile(state);
    if (!profile || profile->active_s < LISTEN_RUN_SECONDS) return;
    // With the flag down, the next frame's call returns at its first test, so a run is reported
    // once.
    state.diagnose_running = false;
    stop_capture(state);
    const float loudness = state.shared->lufs[INTEGRATED_LOUDNESS].load(std::memory_order_relaxed);
    Diagnosis diagnosis = diagnose(*profile, loudness);
    state.pending_fixes = std::move(diagnosis.changes);
    state.pending_fix_label = LISTEN_FIX_LABEL;
    // Appended untrimmed: the next request trims the log.
    state.assist_log.push_back(AssistLine{false, std::move(diagnosis.report)});
}

void cancel_listen_diagnosis(EditorState& state) {
    state.diagnose_running = false;
    stop_capture(state);
    state.assist_log.push_back(AssistLine{false, "Listening cancelled."});
}

float listen_seconds(const EditorState& state) {
    const std::optional<Profile> profile = live_profile(state);
    return profile ? profile->active_s : 0.0f;
}

}  // namespace keld
