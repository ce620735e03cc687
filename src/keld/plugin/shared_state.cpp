/*
 * Creates the block the threads share and reads single values from the pitch histories it holds.
 * The histories are built first and passed to shared_state_new, which takes them over with the
 * recorder and sets the array cells before it returns the pointer, so no other thread meets a
 * half-filled block.
 */
#include "keld/plugin/shared_state.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "keld/engine/frame_history.h"

namespace keld {

std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> build_pitch_histories() {
    std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> histories;
    // Each slot gets a history of its own; one pointer copied to all four would mix the copies'
    // pitches.
    for (auto& h : histories) h = pitch_history_new();
    return histories;
}

std::shared_ptr<SharedState> shared_state_new(
    std::unique_ptr<TakeRecorder> take,
    std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> histories) {
    auto shared = std::make_shared<SharedState>();
    // Ownership moves into the block, leaving the caller's pointer null. Nothing checks `take`
    // here, so the caller must pass a recorder.
    shared->take = std::move(take);
    shared->pitch_histories = std::move(histories);

    // Scalars start at their member initialisers; arrays are set here.
    atomic_fill(shared->eq_dyn_gains, 0.0f);
    midi_links_reset(shared->midi_links);
    atomic_fill(shared->midi_links.fired, std::uint32_t{0});
    for (auto& row : shared->tempo_sync.copy_rows) atomic_fill(row, std::int32_t{0});
    for (auto& row : shared->copy_cpu) atomic_fill(row, 0.0f);
    atomic_fill(shared->motion_pos, -1.0f);  // no morph motion runs until the audio side says so
    atomic_fill(shared->live_notes, std::uint64_t{0});
    atomic_fill(shared->lfo_phases, 0.0f);
    atomic_fill(shared->seq_positions, 0.0f);
    atomic_fill(shared->arp_notes, 0.0f);
    // Zero peaks make both peak readings start at READING_FLOOR_DB.
    atomic_fill(shared->input_peaks, 0.0f);
    atomic_fill(shared->output_peaks, 0.0f);
    atomic_fill(shared->lufs, 0.0f);
    for (auto& v : shared->voice_positions) atomic_fill(v, 0.0f);
    atomic_fill(shared->tempo_sync.rows, std::int32_t{0});
    atomic_fill(shared->section_cpu, 0.0f);
    atomic_fill(shared->band_gains, 0.0f);
    atomic_fill(shared->imager_bands, 0.0f);
    atomic_fill(shared->mod_source_values, 0.0f);
    atomic_fill(shared->arp_levels, 0.0f);
    // With the voiced flag at 0, the tuner-note reading starts at NO_TUNER_NOTE.
    atomic_fill(shared->status_flags, std::uint8_t{0});
    atomic_fill(shared->chain_order, std::uint8_t{0});
    atomic_fill(shared->copy_view, std::uint8_t{0});
    atomic_fill(shared->activity_levels, 0.0f);
    atomic_fill(shared->pitch_classes, 0.0f);
    atomic_fill(shared->smooth_centres, 0.0f);
    atomic_fill(shared->smooth_cuts, 0.0f);
    atomic_fill(shared->deess_centres, 0.0f);
    return shared;
}

float copy_history_value(const SharedState& shared, std::size_t copy, std::size_t index,
                         std::uint64_t age) noexcept {
    // A copy index past the end is clamped, not refused: 7 reads slot 3. An empty slot gives NaN,
    // which callers must test for with isnan, as it equals nothing.
    const auto& history = shared.pitch_histories[std::min(copy, COPY_SLOT_COUNT - 1)];
    return history ? history_value(*history, index, age) : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace keld
