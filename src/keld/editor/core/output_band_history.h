#pragma once
// The MIXER page's spectrogram history: one column of 64 band levels at most every 16 ms, kept for
// the last 4 s, oldest first. Lives in the editor state so that it survives frames and the
// closing of the window. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <deque>

namespace keld {

inline constexpr std::size_t SPECTROGRAM_BANDS = 64;
inline constexpr double SPECTROGRAM_COLUMN_SECONDS = 0.016;
inline constexpr double SPECTROGRAM_SPAN_SECONDS = 4.0;

struct SpectrumColumn {
    double time = 0.0;                              // the toolkit's input clock, s
    std::array<float, SPECTROGRAM_BANDS> levels{};  // dB
};
using SpectrogramHistory = std::deque<SpectrumColumn>;

// Whether a new column is due at `now`: none yet, or the newest older than 16 ms.
[[nodiscard]] inline bool spectrogram_column_due(const SpectrogramHistory& history, double now) noexcept {
    return history.empty() || now - history.back().time > SPECTROGRAM_COLUMN_SECONDS;
}

// Drops the columns older than 4 s at `now`.
inline void spectrogram_trim(SpectrogramHistory& history, double now) {
    while (!history.empty() && now - history.front().time > SPECTROGRAM_SPAN_SECONDS) history.pop_front();
}

}  // namespace keld
