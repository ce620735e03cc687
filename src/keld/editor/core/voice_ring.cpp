/*
 * Returns a view of the chosen ring's atomics, not a copy, so samples may change while the caller
 * reads them; the relaxed position load does not order them.
 */
#include "keld/editor/core/voice_ring.h"

#include <algorithm>

#include "keld/editor/core/editor_state.h"

namespace keld {

std::span<const std::atomic<float>> voice_ring(const EditorState& state, std::uint64_t& pos) {
    const SharedState& shared = *state.shared;
    if (state.copy_view) {
        // A slot beyond the last reads the last history.
        const auto& history =
            shared.pitch_histories[std::min<std::size_t>(state.copy_view->slot, COPY_SLOT_COUNT - 1)];
        pos = history->ring_writes.load(std::memory_order_relaxed);
        return history->ring;
    }
    pos = shared.take->eq_ring_pos.load(std::memory_order_relaxed);
    return shared.take->eq_ring;
}

}  // namespace keld
