#pragma once
// The TIMING menu's actions on the take's words: tighten to a grid, align to the VOCAL BUS lead,
// reset, and nudge; each becomes timing shifts in "pitch-shifts". No drawing. [editor-thread]

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keld/pitchedit/pitch_edit_data.h"

namespace keld {

inline constexpr std::size_t TIMING_GRID_COUNT = 4;
inline constexpr std::array<std::string_view, TIMING_GRID_COUNT> TIMING_GRID_NAMES = {"1/8", "1/16", "1/8T",
                                                                                      "1/16T"};
inline constexpr std::array<double, TIMING_GRID_COUNT> TIMING_GRID_BEATS = {0.5, 0.25, 1.0 / 3.0, 1.0 / 6.0};
inline constexpr std::size_t NUDGE_COUNT = 4;
inline constexpr std::array<int, NUDGE_COUNT> NUDGE_MS = {-10, -2, 2, 10};
inline constexpr double ALIGN_WINDOW_S = 0.08;  // a lead word further away leaves the word alone

// Request codes of the TIMING menu.
inline constexpr int TIMING_TIGHTEN = 0;
inline constexpr int TIMING_ALIGN = 2;
inline constexpr int TIMING_RESET = 3;
inline constexpr int TIMING_NUDGE = 10;  // + the nudge's index

// The grid and strength the TIMING menu shows chosen.
struct TimingChoice {
    std::uint8_t grid = 1;        // index into TIMING_GRID_*
    std::uint8_t strength = 100;  // percent: 50, 75 or 100
};

using WordShift = std::pair<std::uint32_t, double>;  // a word's first step, seconds

// Each word's move toward the nearest grid line at `strength` percent, within half a grid cell.
std::vector<WordShift> tighten_shifts(std::span<const TakeWord> words, float tempo, double grid_beats,
                                      double strength);

// Each word's move onto the nearest lead word (the earlier on a tie) when that lies within
// ALIGN_WINDOW_S, else 0.
std::vector<WordShift> align_shifts(std::span<const TakeWord> words, std::span<const double> lead);

// Carries out TIMING request `code` on the take's words (the selected ones with a selection) and
// returns the toast to show, empty for none. `lead` is the VOCAL BUS lead's word times, none when
// no lead shared any. Allocates.
std::string apply_timing(PitchUndo& history, KeldParams& params, const TakeRecorder& take,
                         std::span<const std::uint64_t> selection, int code, TimingChoice choice,
                         const std::optional<std::vector<double>>& lead);

}  // namespace keld
