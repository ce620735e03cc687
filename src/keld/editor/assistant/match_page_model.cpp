/*
 * Stops a running capture when the page closes or another tab opens, and turns the beat pocket's
 * levels into bar fractions and text. The two page actions change the editor state; the other
 * functions only read or compute.
 */
#include "keld/editor/assistant/match_page_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

namespace {

constexpr std::size_t BEAT_SCAN_ENTRIES = 2048;
constexpr float BEAT_LEVEL = 1e-4f;
constexpr float COVER_FULL_DB = 18.0f;
constexpr float MIN_MAX_LIFT_DB = 0.5f;
constexpr float LIFT_ACCENT_ABOVE_DB = 0.1f;

}  // namespace

void match_close(EditorState& state) {
    state.match_open = false;
    if (state.live_analysis != 0) stop_capture(state);
}

void match_select_tab(EditorState& state, std::uint8_t tab) {
    if (tab == state.match_tab) return;
    state.match_tab = tab;
    if (state.live_analysis != 0) stop_capture(state);
}

bool sidechain_beat_heard(const SharedState& shared) {
    const TakeRecorder& take = *shared.take;
    if (take.sidechain_connected.load(std::memory_order_relaxed) == 0) return false;
    // The ring may be shorter than the scan, so the smaller size bounds the loop.
    const std::size_t n = std::min(BEAT_SCAN_ENTRIES, take.sidechain_ring.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(take.sidechain_ring[i].load(std::memory_order_relaxed)) > BEAT_LEVEL) return true;
    return false;
}

float pocket_cover_fraction(float cover_db) {
    // 9 dB fills half the bar; negative or non-finite levels leave it empty.
    return std::isfinite(cover_db) ? std::clamp(cover_db / COVER_FULL_DB, 0.0f, 1.0f) : 0.0f;
}

float pocket_lift_fraction(float lift_db, float max_lift_db) {
    // The 0.5 dB floor keeps a Max Lift of 0 from dividing by zero: a lift of 0.25 dB then fills
    // half the bar.
    const float f = lift_db / std::max(max_lift_db, MIN_MAX_LIFT_DB);
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

std::string pocket_lift_text(float lift_db) {
    return fmt::format("+{:.1f} dB", std::isfinite(lift_db) ? std::max(lift_db, 0.0f) : 0.0f);
}

bool pocket_lift_accented(float lift_db) {
    return lift_db > LIFT_ACCENT_ABOVE_DB;
}

}  // namespace keld
