#pragma once
// What the CLEANUP tab's visual panel computes before it draws: the RESTORE box's status, meter
// and advice, and the running counts of the CLEANUP card over the history on show. No Dear ImGui here.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct HistorySource;

// The removers and what the audio side publishes of them.
struct RestoreReading {
    bool noise = false, room = false;  // "rnoise", "rroom"
    bool tracking = false;             // "track": the removers pause
    bool fast = false;                 // "rfast"
    float latency_ms = 0.0f;           // the published restore latency; 0 while none is held
    float gain = 1.0f;                 // the restore stage's gain, 1 while it removes nothing
};

enum class RestoreStatus : std::uint8_t { Off, Paused, On };
[[nodiscard]] RestoreStatus restore_status(const RestoreReading& r) noexcept;
// "off · no latency", "paused in TRACKING · 0 ms" or "on · +10.7 ms latency": the published
// latency when above 0, else what the mode costs (FAST 10.7 ms, BEST 21.3 ms). [thread-safe]
[[nodiscard]] std::string restore_status_text(const RestoreReading& r);
[[nodiscard]] std::string_view restore_advice(const RestoreReading& r) noexcept;
// The meter after one frame from `shown` (dB, 0 or below): instant down to the removed level,
// back up by 8 % of the gap per frame; the target is 0 dB unless a remover works. [thread-safe]
[[nodiscard]] float restore_meter_step(float shown_db, const RestoreReading& r) noexcept;
// "removing 0.0 dB" under 0.05 dB, else "removing -4.2 dB". [thread-safe]
[[nodiscard]] std::string restore_removing_text(float shown_db);

// The CLEANUP card's counts over every frame the history holds, oldest to newest.
struct CleanupCounts {
    float gate_closed_pct = 0.0f;  // frames with the gate below half open (a missing value counts)
    std::uint64_t breaths = 0;     // rises of the breath softening above 1.5 dB
    std::uint64_t clicks = 0;      // rises of the click removal above 0.01
    float leveler_db = 0.0f;       // newest frame; 0 when missing
};
[[nodiscard]] CleanupCounts cleanup_counts(const HistorySource& history) noexcept;

}  // namespace keld
