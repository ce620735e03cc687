/*
 * Builds the recorder with its starting values and makes take pages on demand. Pages are claimed
 * through an atomic flag and published through an atomic pointer, so callers never wait for each
 * other.
 */
#include "keld/stages/take/take_recorder.h"

#include <cmath>
#include <new>

namespace keld {

// NaN marks an empty edit or gain because 0 is a usable value for both.
void pitch_edit_buffers_clear(PitchEditBuffers& cells) noexcept {
    atomic_fill(cells.edit, NAN);
    atomic_fill(cells.gain, NAN);
    atomic_fill(cells.cut, std::uint8_t{0});
    atomic_fill(cells.word_fx, std::uint16_t{0});
    atomic_fill(cells.captured, 0.0f);
}

TakePage take_page_new() noexcept {
    // The trailing () zeroes the samples.
    return TakePage(new (std::nothrow) std::atomic<float>[TAKE_PAGE_FLOATS]());
}

bool take_page_make(TakePageCell& cell) noexcept {
    std::uint8_t free = 0;
    // One caller wins the claim; the others return at once, even while the page is still being
    // made.
    if (!cell.claimed.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) return false;
    TakePage page = take_page_new();
    if (!page) {
        cell.claimed.store(0, std::memory_order_release);
        return false;
    }
    cell.owner = std::move(page);
    // Published last: the release pairs with the acquire in get(), so a reader that sees the
    // pointer also sees the zeroed frames.
    cell.frames.store(cell.owner.get(), std::memory_order_release);
    return true;
}

std::unique_ptr<TakeRecorder> take_recorder_new() {
    // Unlike take_page_new, this throws when memory runs out.
    auto take = std::make_unique<TakeRecorder>();
    pitch_edit_buffers_clear(take->cells);
    // Generation 0 on every page and 1 for the take: no page belongs to the first take yet.
    atomic_fill(take->store.page_generations, std::uint32_t{0});
    atomic_fill(take->history, 0.0f);
    atomic_fill(take->eq_ring, 0.0f);
    atomic_fill(take->sidechain_ring, 0.0f);
    atomic_fill(take->output_left, 0.0f);
    atomic_fill(take->output_right, 0.0f);
    atomic_fill(take->scope_before, 0.0f);
    atomic_fill(take->scope_after, 0.0f);
    atomic_fill(take->analysis_values, 0.0f);
    atomic_fill(take->section_activity, 0.0f);
    atomic_fill(take->rack_activity, 0.0f);
    atomic_fill(take->dyn_meters, 0.0f);
    atomic_fill(take->dyn_meters_held, 0.0f);
    atomic_fill(take->smooth_meters, 0.0f);
    atomic_fill(take->smooth_meters_held, 0.0f);
    atomic_fill(take->pocket_lift, 0.0f);
    atomic_fill(take->pocket_cover, POCKET_COVER_FLOOR_DB);
    return take;
}

}  // namespace keld
