/*
 * Looks up a meter value by name in a constant table and converts it for display. Each table entry
 * pairs a name with a function that loads its cells from the shared block: peaks go through
 * level_db, and other raw floats through finite_or, which swaps NaN or infinity for a fallback.
 * Nothing is cached, so every call sees the cells as they are then.
 */
#include "keld/plugin/shared_readings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace keld {
namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Full scale is 0 dB: a louder channel at 0.5 gives about -6.02, while 0.0000001 would give -140
// and is raised to the floor of -120.
double level_db(const AtomicArray<float, 2>& peaks) noexcept {
    const double peak = std::max(peaks[0].load(relaxed), peaks[1].load(relaxed));
    // A NaN peak fails the comparison and reads as silence.
    return peak > 0.0 ? std::max(20.0 * std::log10(peak), READING_FLOOR_DB) : READING_FLOOR_DB;
}

double finite_or(double value, double otherwise) noexcept {
    return std::isfinite(value) ? value : otherwise;
}

struct Reading {
    std::string_view name;
    double (*read)(const SharedState&) noexcept;
};
constexpr std::array READINGS{
    Reading{"input-peak", [](const SharedState& s) noexcept { return level_db(s.input_peaks); }},
    Reading{"output-peak", [](const SharedState& s) noexcept { return level_db(s.output_peaks); }},
    Reading{"lufs-momentary",
            [](const SharedState& s) noexcept { return finite_or(s.lufs[0].load(relaxed), -70.0); }},
    Reading{"lufs-short-term",
            [](const SharedState& s) noexcept { return finite_or(s.lufs[1].load(relaxed), -70.0); }},
    Reading{"lufs-integrated",
            [](const SharedState& s) noexcept { return finite_or(s.lufs[2].load(relaxed), -70.0); }},
    Reading{"limiter-reduction",
            [](const SharedState& s) noexcept { return finite_or(s.limiter_gr.load(relaxed), 0.0); }},
    Reading{"tuner-note",
            [](const SharedState& s) noexcept {
                // The flag decides, not the pitch: the pitch cell starts at 0, which would pass as
                // a note number. The two loads are separate, so they may come from different
                // blocks.
                const bool voiced = s.status_flags[1].load(relaxed) != 0;
                return voiced ? finite_or(s.tuner_pitch.load(relaxed), NO_TUNER_NOTE) : NO_TUNER_NOTE;
            }},
    Reading{"tempo",
            [](const SharedState& s) noexcept {
                return finite_or(s.tempo_sync.display_tempo.load(relaxed), 0.0);
            }},
    Reading{"playing",
            [](const SharedState& s) noexcept { return s.transport_playing.load(relaxed) != 0 ? 1.0 : 0.0; }},
};

}  // namespace

std::optional<double> shared_reading(const SharedState& shared, std::string_view name) noexcept {
    // Linear search for an exact, case-sensitive match.
    const auto it = std::ranges::find(READINGS, name, &Reading::name);
    if (it == READINGS.end()) return std::nullopt;
    return it->read(shared);
}

}  // namespace keld
