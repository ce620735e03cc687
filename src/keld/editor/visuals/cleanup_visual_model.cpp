#include "keld/editor/visuals/cleanup_visual_model.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/visuals/history_series.h"
#include "keld/stages/tuner/pitch_history.h"

namespace keld {

namespace {

constexpr float FAST_LATENCY_MS = 10.7f;
constexpr float BEST_LATENCY_MS = 21.3f;
constexpr float METER_RELEASE = 0.08f;
constexpr float GAIN_FLOOR = 0.0001f;  // -80 dB

// History columns as the cleanup writes them.
constexpr std::size_t GATE_COLUMN = 3;      // gain, 1 = open
constexpr std::size_t BREATH_COLUMN = 4;    // dB softened
constexpr std::size_t CLICK_COLUMN = 5;     // removal activity
constexpr std::size_t LEVELER_COLUMN = 33;  // dB
constexpr float GATE_CLOSED_BELOW = 0.5f;
constexpr float BREATH_ABOVE_DB = 1.5f;
constexpr float CLICK_ABOVE = 0.01f;

}  // namespace

RestoreStatus restore_status(const RestoreReading& r) noexcept {
    if (!r.noise && !r.room) return RestoreStatus::Off;
    return r.tracking ? RestoreStatus::Paused : RestoreStatus::On;
}

std::string restore_status_text(const RestoreReading& r) {
    switch (restore_status(r)) {
        case RestoreStatus::Off:
            return "off \u00b7 no latency";
        case RestoreStatus::Paused:
            return "paused in TRACKING \u00b7 0 ms";
        case RestoreStatus::On:
            break;
    }
    const float ms = r.latency_ms > 0.0f ? r.latency_ms : r.fast ? FAST_LATENCY_MS : BEST_LATENCY_MS;
    return fmt::format("on \u00b7 +{:.1f} ms latency", ms);
}

std::string_view restore_advice(const RestoreReading& r) noexcept {
    switch (restore_status(r)) {
        case RestoreStatus::Off:
            return "Noisy or roomy recording? Turn on a remover. It only adds latency while it's on.";
        case RestoreStatus::On:
            return "Check HEAR REMOVED: you should hear noise or room only, never words.";
        case RestoreStatus::Paused:
            break;
    }
    return "Restore pauses while TRACKING so you hear yourself with no delay. It comes back for mixing.";
}

float restore_meter_step(float shown_db, const RestoreReading& r) noexcept {
    float target = 0.0f;
    if (restore_status(r) == RestoreStatus::On && r.gain > 0.0f)
        target = std::min(20.0f * std::log10(std::max(r.gain, GAIN_FLOOR)), 0.0f);
    if (!std::isfinite(shown_db)) shown_db = 0.0f;
    return target < shown_db ? target : shown_db + (target - shown_db) * METER_RELEASE;
}

std::string restore_removing_text(float shown_db) {
    const float size = std::fabs(shown_db);
    if (!(size >= 0.05f)) return "removing 0.0 dB";
    return fmt::format("removing -{:.1f} dB", size);
}

CleanupCounts cleanup_counts(const HistorySource& history) noexcept {
    CleanupCounts c;
    const std::uint64_t frames = std::min<std::uint64_t>(history.written, HISTORY_FRAMES);
    if (frames == 0) return c;
    std::uint64_t closed = 0;
    bool breath_before = false, click_before = false;
    for (std::uint64_t age = frames; age-- > 0;) {
        if (!(history.value(GATE_COLUMN, age) >= GATE_CLOSED_BELOW)) ++closed;
        const bool breath = history.value(BREATH_COLUMN, age) > BREATH_ABOVE_DB;
        const bool click = history.value(CLICK_COLUMN, age) > CLICK_ABOVE;
        c.breaths += breath && !breath_before;
        c.clicks += click && !click_before;
        breath_before = breath;
        click_before = click;
    }
    c.gate_closed_pct = static_cast<float>(closed) / static_cast<float>(frames) * 100.0f;
    const float leveler = history.value(LEVELER_COLUMN, 0);
    c.leveler_db = std::isfinite(leveler) ? leveler : 0.0f;
    return c;
}

}  // namespace keld
