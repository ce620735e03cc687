/*
 * Keeps a recorded take as pages of stereo frames addressed by song position, and finds where a
 * sound in it begins. take_block_position turns beats into a position, take_write stores a frame
 * there, and take_pages_ready can make the pages ahead of time. Each page is stamped with a
 * generation, so when take_begin_new raises the store's number, older pages go silent at once
 * without being cleared. take_pair_at compares the two numbers on every read, and find_take_onset
 * scans the take through it.
 */
#include "keld/stages/take/take_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keld {
namespace {

constexpr std::size_t PAGE_SHIFT = 16;
static_assert(TAKE_PAGE_FRAMES == std::size_t{1} << PAGE_SHIFT);
static_assert((TAKE_LAST_POSITION >> PAGE_SHIFT) < TAKE_PAGE_COUNT);

constexpr float ONSET_SILENCE = 1e-6f;
constexpr float ONSET_FLOOR = 0.316f;  // -10 dB below the peak
constexpr double ONSET_PROBE_S = 0.003;
constexpr double ONSET_STEP_S = 0.001;

std::size_t page_of(std::uint64_t p) noexcept {
    return static_cast<std::size_t>(p >> PAGE_SHIFT);
}

std::size_t frame_of(std::uint64_t p) noexcept {
    return static_cast<std::size_t>(p & (TAKE_PAGE_FRAMES - 1));
}

// Largest |(L + R) / 2| over `probes` frames from q backwards, every second frame.
float local_level(const TakeStore& store, std::uint64_t q, std::uint64_t probes) noexcept {
    float level = 0.0f;
    for (std::uint64_t k = 0; k < probes; ++k) {
        if (2 * k > q) break;  // frames before the song start are silent
        const StereoSample x = take_pair_at(store, q - 2 * k);
        level = std::max(level, std::fabs((x.left + x.right) * 0.5f));
    }
    return level;
}

}  // namespace

void take_begin_new(TakeStore& store) noexcept {
    store.generation.fetch_add(1, std::memory_order_acq_rel);
    // Start above end is the empty range that take_has_audio tests for, and it lets the first
    // write set both ends: a frame at 500 gives 500 .. 501.
    store.start.store(std::numeric_limits<std::uint64_t>::max(), std::memory_order_relaxed);
    store.end.store(0, std::memory_order_relaxed);
}

std::optional<std::uint64_t> take_block_position(double beats, double tempo, float rate) noexcept {
    if (!(tempo > 0.0) || !(beats >= 0.0)) return std::nullopt;
    // Four beats at tempo 120 and 48 kHz give 4 x 60 / 120 x 48000 = 96000.
    const double p = std::round(beats * 60.0 / tempo * static_cast<double>(rate));
    // 2^64 is the first double above the u64 range.
    constexpr double LIMIT = 18446744073709551616.0;
    if (!(p < LIMIT)) return std::numeric_limits<std::uint64_t>::max();
    // A negative rate makes p negative, and converting that to an unsigned type is undefined,
    // hence the floor at 0.
    return static_cast<std::uint64_t>(std::max(p, 0.0));
}

void take_capture_block(TakeStore& store, float rate, double tempo, std::uint8_t capture_point) noexcept {
    store.sample_rate.store(rate, std::memory_order_relaxed);
    store.tempo.store(static_cast<float>(tempo), std::memory_order_relaxed);
    store.capture_point.store(capture_point, std::memory_order_relaxed);
}

void take_write(TakeStore& store, std::uint64_t p, float left, float right) noexcept {
    if (p > TAKE_LAST_POSITION) return;
    const std::size_t index = page_of(p);
    const std::uint32_t generation = store.generation.load(std::memory_order_acquire);
    TakePageCell& cell = store.pages[index];
    std::atomic<float>* page = cell.get();
    if (!page) {
        // Made here only when nobody readied it; while another thread makes it, or memory ran out,
        // the frame is lost and the audio goes on.
        if (take_page_make(cell)) store.page_generations[index].store(generation, std::memory_order_release);
        page = cell.get();
        if (!page) return;
    }
    if (store.page_generations[index].load(std::memory_order_acquire) != generation) {
        // Zeroed before the stamp is published: a reader that sees the stamp sees no old frame.
        for (std::size_t k = 0; k < TAKE_PAGE_FLOATS; ++k) page[k].store(0.0f, std::memory_order_relaxed);
        store.page_generations[index].store(generation, std::memory_order_release);
    }
    // Left and right lie side by side: position 65537 is page 1, frame 1, so floats 2 and 3.
    const std::size_t f = 2 * frame_of(p);
    page[f].store(left, std::memory_order_relaxed);
    page[f + 1].store(right, std::memory_order_relaxed);
    if (p < store.start.load(std::memory_order_relaxed)) store.start.store(p, std::memory_order_relaxed);
    if (p + 1 > store.end.load(std::memory_order_relaxed)) store.end.store(p + 1, std::memory_order_relaxed);
}

void take_pages_ready(TakeStore& store, std::size_t first, std::size_t last) noexcept {
    for (std::size_t index = first; index <= last && index < TAKE_PAGE_COUNT; ++index) {
        // Read before the page is made: if a new take begins in between, the page gets an outdated
        // stamp and the first write zeroes it again.
        const std::uint32_t generation = store.generation.load(std::memory_order_acquire);
        if (!take_page_make(store.pages[index])) continue;
        // Fresh pages are zero: stamped for the take, unless the capture stamped it meanwhile.
        std::uint32_t never = 0;
        store.page_generations[index].compare_exchange_strong(never, generation, std::memory_order_acq_rel);
    }
}

StereoSample take_pair_at(const TakeStore& store, std::uint64_t p) noexcept {
    if (p > TAKE_LAST_POSITION) return {};
    const std::size_t index = page_of(p);
    const std::atomic<float>* page = store.pages[index].get();
    if (!page) return {};
    // The acquire pairs with the release in take_write, so a matching stamp also makes the zeroing
    // before it visible.
    if (store.page_generations[index].load(std::memory_order_acquire) !=
        store.generation.load(std::memory_order_acquire))
        return {};
    const std::size_t f = 2 * frame_of(p);
    return {page[f].load(std::memory_order_relaxed), page[f + 1].load(std::memory_order_relaxed)};
}

bool take_has_audio(const TakeStore& store) noexcept {
    return store.start.load(std::memory_order_relaxed) < store.end.load(std::memory_order_relaxed);
}

std::uint64_t find_take_onset(const TakeStore& store, std::uint64_t a, std::uint64_t b, float rate) noexcept {
    // At 48 kHz this is 144 frames, read as 72 probes two frames apart, and the step below is 48
    // frames. The lower limits keep one probe and a step that still moves at very low rates.
    const auto probe_span = std::max<std::uint64_t>(2, static_cast<std::uint64_t>(ONSET_PROBE_S * rate));
    const std::uint64_t probes = (probe_span + 1) / 2;
    const std::uint64_t e = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(ONSET_STEP_S * rate));
    // The window is at most a few seconds; keep its end inside the u64 range.
    const std::uint64_t window_end = a + std::min(2 * b, std::numeric_limits<std::uint64_t>::max() - a);

    float g = 0.0f;
    std::uint64_t f = a;
    for (std::uint64_t q = a; q + e < window_end && q <= TAKE_LAST_POSITION; q += e) {
        const float level = local_level(store, q, probes);
        // Strictly greater, so of equal peaks the earliest wins.
        if (level > g) {
            g = level;
            f = q;
        }
    }
    if (g <= ONSET_SILENCE) return a;
    // The smallest q that may still step back by e without passing a - b, or without unsigned
    // underflow when a < b. With a = 10000, b = 2400 and e = 48 it is 7648, and a step from there
    // lands on 7600 = a - b.
    const std::uint64_t lowest = a < b ? e : e + a - b;
    std::uint64_t q = f;
    while (q >= lowest && local_level(store, q - e, probes) >= ONSET_FLOOR * g) q -= e;
    return q;
}

}  // namespace keld
