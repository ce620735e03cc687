/*
 * Turns a TIMING menu request into one shift in seconds per word and hands the list to the shared
 * shift update together with the undo history. The tighten and align calculations are pure and
 * return an entry for every word, including those that stay put. The dispatcher picks the words,
 * chooses the calculation by request code and builds the message for the user.
 */
#include "keld/pitchedit/word_timing.h"

#include <algorithm>
#include <cmath>

namespace keld {
namespace {

constexpr double MOVED_S = 0.000001;  // a shift above this counts as a moved word

// Clamped before narrowing, so a very late step cannot wrap round to an early one. Words beyond
// the last pitch step share that step as their key.
std::uint32_t word_key(const TakeWord& w) noexcept {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(w.first, LAST_PITCH_STEP));
}

}  // namespace

std::vector<WordShift> tighten_shifts(std::span<const TakeWord> words, float tempo, double grid_beats,
                                      double strength) {
    const double beats_per_s = std::max(static_cast<double>(tempo), 1.0) / 60.0;
    // Half a grid cell in seconds: a grid of 0.25 beats at 120 BPM gives 0.0625.
    const double half_cell = grid_beats / beats_per_s / 2.0;
    const double amount = std::clamp(strength / 100.0, 0.0, 1.0);
    std::vector<WordShift> out;
    out.reserve(words.size());
    for (const TakeWord& w : words) {
        // Rounds in grid units, then converts back to seconds. At 120 BPM with a 0.25 beat grid,
        // an onset at 1.30 s is 10.4 cells, so the line is cell 10 at 1.25 s. The full move is
        // -0.05 s, and 50 percent strength gives -0.025 s.
        const double line = std::round(w.onset * beats_per_s / grid_beats) * grid_beats / beats_per_s;
        out.emplace_back(word_key(w), std::clamp(amount * (line - w.onset), -half_cell, half_cell));
    }
    return out;
}

std::vector<WordShift> align_shifts(std::span<const TakeWord> words, std::span<const double> lead) {
    std::vector<WordShift> out;
    out.reserve(words.size());
    for (const TakeWord& w : words) {
        double shift = 0.0;
        std::optional<double> nearest;
        for (const double t : lead) {
            const double d = std::fabs(t - w.onset);
            // The tie rule makes the result independent of the order of the lead times: for an
            // onset at 1.0, leads at 0.9375 and 1.0625 are equally far and the earlier one is
            // taken.
            if (!nearest || d < std::fabs(*nearest - w.onset) ||
                (d == std::fabs(*nearest - w.onset) && t < *nearest))
                nearest = t;
        }
        if (nearest && std::fabs(*nearest - w.onset) <= ALIGN_WINDOW_S) shift = *nearest - w.onset;
        out.emplace_back(word_key(w), shift);
    }
    return out;
}

std::string apply_timing(PitchUndo& history, KeldParams& params, const TakeRecorder& take,
                         std::span<const std::uint64_t> selection, int code, TimingChoice choice,
                         const std::optional<std::vector<double>>& lead) {
    const std::vector<TakeWord> words = take_words(take, selection);
    if (words.empty()) return "Timing: capture a take first (CAPTURE, then play the song).";
    const PitchEditBuffers& cells = take.cells;
    if (code == TIMING_TIGHTEN) {
        // Keeps an out-of-range choice inside both grid tables.
        const std::size_t grid = std::min<std::size_t>(choice.grid, TIMING_GRID_COUNT - 1);
        const auto shifts = tighten_shifts(words, take.store.tempo.load(std::memory_order_relaxed),
                                           TIMING_GRID_BEATS[grid], choice.strength);
        update_word_shifts(history, params, cells, shifts, false);
        return "Tightened " + std::to_string(words.size()) + " word(s) to " +
               std::string(TIMING_GRID_NAMES[grid]) + " at " + std::to_string(choice.strength) +
               "%. PREVIEW to hear it.";
    }
    if (code == TIMING_ALIGN) {
        // Without a lead the empty list gives every word a shift of 0, and the message then
        // reports 0 aligned words.
        const auto shifts =
            align_shifts(words, lead ? std::span<const double>(*lead) : std::span<const double>{});
        update_word_shifts(history, params, cells, shifts, false);
        const auto moved =
            std::ranges::count_if(shifts, [](const WordShift& s) { return std::fabs(s.second) > MOVED_S; });
        return "Aligned " + std::to_string(moved) + " of " + std::to_string(words.size()) +
               " word(s) to the lead. PREVIEW to hear it.";
    }
    if (code == TIMING_RESET) {
        std::vector<WordShift> zero;
        // Reset sends an explicit zero for each chosen word, so words outside the selection are
        // not named in the update.
        for (const TakeWord& w : words) zero.emplace_back(word_key(w), 0.0);
        update_word_shifts(history, params, cells, zero, false);
        return {};
    }
    if (code >= TIMING_NUDGE && code < TIMING_NUDGE + static_cast<int>(NUDGE_COUNT)) {
        // Without this check an empty selection would nudge the words of the whole take.
        if (selection.empty()) return "Nudge: select the words to move first (SELECT tool).";
        // The code's offset picks the table entry: code 12 is index 2, which is 2 ms or 0.002 s.
        const double seconds = NUDGE_MS[static_cast<std::size_t>(code - TIMING_NUDGE)] / 1000.0;
        std::vector<WordShift> nudges;
        for (const TakeWord& w : words) nudges.emplace_back(word_key(w), seconds);
        update_word_shifts(history, params, cells, nudges, true);
    }
    // Reached after a nudge and for unknown codes, neither of which shows a message.
    return {};
}

}  // namespace keld
