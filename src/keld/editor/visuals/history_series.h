#pragma once
// The frame history as the views read it: the history on show (the main engine's, or the shown
// section copy's) and one column of it turned into a row of plot points, oldest first.
// [editor-thread]; the audio thread writes the history meanwhile, and a read may mix frames of
// neighbouring blocks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace keld {

struct EditorState;
struct SharedState;

// One history with its count of frames written, taken once so that a row of points reads one
// consistent count.
struct HistorySource {
    std::span<const std::atomic<float>> frames;  // 1024 frames of 54 values, ring by frame number
    std::uint64_t written = 0;

    // Column `column` of the frame `age` frames before the newest; NaN when that frame does not
    // exist (age not below min(written, 1024)) or the column is not 0..53.
    [[nodiscard]] float value(std::size_t column, std::uint64_t age) const noexcept;
};

// The main engine's history, or with `copy_slot` that section copy's (slots above 3 read 3).
[[nodiscard]] HistorySource history_source(const SharedState& shared,
                                           std::optional<std::uint8_t> copy_slot) noexcept;
// The history the editor shows: the shown section copy's while a copy is on show.
[[nodiscard]] HistorySource history_source(const EditorState& state) noexcept;

enum class SeriesMode : std::uint8_t {
    Max = 0,     // the largest value of the slice
    Min = 1,     // the smallest
    Newest = 2,  // the newest frame of the slice
};

// `out.size()` points (at least 1) over the last 1024 frames, point 0 the oldest: point i covers
// the ages floor((N - 1 - i) x 1024 / N) up to, not including, max(that + 1, floor((N - i) x 1024
// / N)). Max and Min skip NaN; a point whose slice holds no number is NaN. [thread-safe]
void history_series(const HistorySource& source, std::size_t column, SeriesMode mode,
                    std::span<float> out) noexcept;

}  // namespace keld
