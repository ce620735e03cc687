/*
 * Finds the sung notes in the per-step pitch cells and moves words in time, once for per-step
 * values and once for stereo audio. Both moves work in two passes, first emptying the old places
 * of all words and then filling the new ones from the unchanged source, so one word's removal
 * cannot erase another word's arrival. Cell segments include their end step while audio segments
 * stop before their end sample, so the two kinds must not be exchanged.
 */
#include "keld/pitchedit/take_timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/stages/take/take_store.h"

namespace keld {
namespace {

constexpr float NOTE_SPLIT_SEMITONES = 0.75f;

// Raised-cosine weight at sample i of a word [s, t) with fades of f samples.
float word_weight(std::uint64_t i, std::uint64_t s, std::uint64_t t, std::uint64_t f) noexcept {
    // x and y measure the distance from either end in fade lengths, and the smaller one, capped at
    // 1, sets the weight. The first and last samples get 0, the middle gets 1, and with f = 4 the
    // third sample gets 0.5.
    const double x = static_cast<double>(i - s) / static_cast<double>(f);
    const double y = static_cast<double>(t - 1 - i) / static_cast<double>(f);
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * std::min({x, y, 1.0})));
}

// Limits the fade to half the word so that its two fades do not overlap: a 100-sample word with a
// fade of 240 gets 50. The minimum of 1 prevents a division by zero in word_weight.
std::uint64_t fade_of(const TimingSegment& w, std::uint64_t fade) noexcept {
    return std::max<std::uint64_t>(1, std::min(fade, (w.end - w.start) / 2));
}

// `at` moved by `shift`, when that stays at or above 0.
bool shifted(std::uint64_t at, std::int64_t shift, std::uint64_t& to) noexcept {
    // Builds the size of a negative shift without negating the lowest int64, which would overflow.
    // For a shift of -5 it gives 5, so position 4 is refused and position 5 moves to 0.
    if (shift < 0 && at < static_cast<std::uint64_t>(-(shift + 1)) + 1) return false;
    to = at + static_cast<std::uint64_t>(shift);  // wraps back for a negative shift
    return true;
}

}  // namespace

std::vector<NoteSegment> find_note_segments(std::span<const std::atomic<float>> pitch,
                                            std::span<const std::atomic<std::uint8_t>> cut,
                                            std::uint64_t first, std::uint64_t last) {
    std::vector<NoteSegment> notes;
    const std::size_t cells = std::min(pitch.size(), cut.size());
    if (cells == 0 || first >= cells) return notes;
    last = std::min<std::uint64_t>(last, cells - 1);
    if (first > last) return notes;

    std::uint64_t run_start = 0, n = 0;
    double sum = 0.0;
    // Runs one step past the end; that extra step counts as unvoiced and closes a run still open.
    for (std::uint64_t step = first; step <= last + 1; ++step) {
        const bool inside = step <= last;
        const float value = inside ? pitch[step].load(std::memory_order_relaxed) : 0.0f;
        const bool cut_here = inside && cut[step].load(std::memory_order_relaxed) != 0;
        const bool voiced = value > 0.0f;
        if (n > 0) {
            const double mean = sum / static_cast<double>(n);
            // Compared with the mean before this step joins it: after 60.0 and 60.2 the mean is
            // 60.1, so 60.9 ends the run.
            const bool ends = !voiced || cut_here || std::fabs(value - mean) > NOTE_SPLIT_SEMITONES;
            if (!ends) {
                ++n;
                sum += value;
                continue;
            }
            if (n > 1 || (cut_here && voiced))
                notes.push_back({run_start, step - 1, static_cast<float>(mean)});
            // Falls through on purpose, so the voiced step that ended this run can open the next
            // one.
            n = 0;
        }
        if (voiced) {
            run_start = step;
            n = 1;
            sum = value;
        }
    }
    return notes;
}

template <class T>
std::vector<T> apply_timing_shifts(std::span<const T> cells, T fill, std::span<const TimingSegment> words) {
    std::vector<T> out(cells.begin(), cells.end());
    const std::uint64_t length = cells.size();
    // Must precede the loops, where length - 1 would wrap for an empty input.
    if (length == 0) return out;
    for (const TimingSegment& w : words) {
        if (w.shift == 0) continue;
        for (std::uint64_t i = w.start; i <= std::min(w.end, length - 1); ++i) out[i] = fill;
    }
    // Reads from cells, not out, so blanked or overwritten steps do not matter. Where two words
    // land on the same step, the later one in the list wins.
    for (const TimingSegment& w : words) {
        for (std::uint64_t i = w.start; i <= std::min(w.end, length - 1); ++i) {
            std::uint64_t to = 0;
            if (shifted(i, w.shift, to) && to < length) out[to] = cells[i];
        }
    }
    return out;
}

// The template body is visible only in this source file, so each element type used elsewhere needs
// its own instantiation here.
template std::vector<float> apply_timing_shifts(std::span<const float>, float,
                                                std::span<const TimingSegment>);
template std::vector<std::uint16_t> apply_timing_shifts(std::span<const std::uint16_t>, std::uint16_t,
                                                        std::span<const TimingSegment>);

std::vector<float> render_take_region(const TakeStore& store, std::uint64_t start, std::uint64_t end,
                                      std::span<const TimingSegment> words, std::uint64_t fade) {
    if (end <= start) return {};
    std::vector<float> region(2 * (end - start), 0.0f);
    const std::uint64_t recorded_end = std::min(end, store.end.load(std::memory_order_relaxed));
    for (std::uint64_t p = start; p < recorded_end; ++p) {
        const StereoSample x = take_pair_at(store, p);
        region[2 * (p - start)] = x.left;
        region[2 * (p - start) + 1] = x.right;
    }
    // Cut every word out of its old place with fades...
    for (const TimingSegment& w : words) {
        if (w.end <= w.start) continue;
        const std::uint64_t f = fade_of(w, fade);
        // Clipped to the region, while the weight still counts from the word's own start, so a
        // word crossing the edge keeps its fade shape.
        for (std::uint64_t p = std::max(start, w.start); p < std::min(w.end, end); ++p) {
            const StereoSample x = take_pair_at(store, p);
            const float g = word_weight(p, w.start, w.end, f);
            region[2 * (p - start)] -= x.left * g;
            region[2 * (p - start) + 1] -= x.right * g;
        }
    }
    // ...then add it at its new place, faded alike.
    for (const TimingSegment& w : words) {
        if (w.end <= w.start) continue;
        const std::uint64_t f = fade_of(w, fade);
        // Walks the whole word, since one that lies outside the region may land inside it. Samples
        // are added, so overlapping words mix, and a zero shift puts back what the cut removed.
        for (std::uint64_t p = w.start; p < w.end; ++p) {
            std::uint64_t to = 0;
            if (!shifted(p, w.shift, to) || to < start || to >= end) continue;
            const StereoSample x = take_pair_at(store, p);
            const float g = word_weight(p, w.start, w.end, f);
            region[2 * (to - start)] += x.left * g;
            region[2 * (to - start) + 1] += x.right * g;
        }
    }
    return region;
}

}  // namespace keld
