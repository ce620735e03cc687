/*
 * Reads a ring of frames that is still being written and turns one column of it into evenly spaced
 * plot points. history_source chooses the ring and takes its frame count once, value turns an age
 * into a place in the ring by that count, and history_series asks value for the ages each point
 * covers. Whatever cannot be read comes back as NaN, so callers need no bounds checks but have to
 * cope with NaN.
 */
#include "keld/editor/visuals/history_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keld/editor/core/editor_state.h"
#include "keld/plugin/shared_state.h"

namespace keld {

namespace {

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

}  // namespace

float HistorySource::value(std::size_t column, std::uint64_t age) const noexcept {
    if (column >= HISTORY_FRAME_VALUES || age >= std::min<std::uint64_t>(written, HISTORY_FRAMES))
        return NOT_A_NUMBER;
    // The age test above keeps this subtraction from wrapping below zero. With 1030 frames
    // written, age 0 is frame 1029 at place 5 and age 1023 is place 6, the oldest one left.
    const std::uint64_t frame = (written - 1 - age) % HISTORY_FRAMES;
    const std::size_t at = static_cast<std::size_t>(frame) * HISTORY_FRAME_VALUES + column;
    return at < frames.size() ? frames[at].load(std::memory_order_relaxed) : NOT_A_NUMBER;
}

HistorySource history_source(const SharedState& shared, std::optional<std::uint8_t> copy_slot) noexcept {
    if (copy_slot) {
        const auto& history = shared.pitch_histories[std::min<std::size_t>(*copy_slot, COPY_SLOT_COUNT - 1)];
        // The acquire load keeps the frame reads that follow from moving ahead of the count.
        if (history) return {history->frames, history->frame_writes.load(std::memory_order_acquire)};
        // A slot without a history gives an empty source, which reads as NaN throughout, and not
        // the main engine's history.
        return {};
    }
    const TakeRecorder& take = *shared.take;
    return {take.history, take.history_frames.load(std::memory_order_acquire)};
}

HistorySource history_source(const EditorState& state) noexcept {
    std::optional<std::uint8_t> slot;
    if (state.copy_view) slot = state.copy_view->slot;
    return history_source(*state.shared, slot);
}

void history_series(const HistorySource& source, std::size_t column, SeriesMode mode,
                    std::span<float> out) noexcept {
    const std::uint64_t n = out.size();
    constexpr std::uint64_t span = HISTORY_FRAMES;
    for (std::uint64_t i = 0; i < n; ++i) {
        // With 4 points, point 0 covers ages 768 to 1023 and point 3 covers 0 to 255. With more
        // points than frames a slice would be empty, so the end is held at first + 1 and
        // neighbouring points repeat a frame.
        const std::uint64_t first = (n - 1 - i) * span / n;
        const std::uint64_t end = std::max(first + 1, (n - i) * span / n);
        if (mode == SeriesMode::Newest) {
            out[i] = source.value(column, first);
            continue;
        }
        float kept = NOT_A_NUMBER;
        for (std::uint64_t age = first; age < end; ++age) {
            const float v = source.value(column, age);
            if (std::isnan(v)) continue;
            if (std::isnan(kept) || (mode == SeriesMode::Max ? v > kept : v < kept)) kept = v;
        }
        out[i] = kept;
    }
}

}  // namespace keld
