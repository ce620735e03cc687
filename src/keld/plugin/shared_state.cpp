#include "keld/plugin/shared_state.h"

#include <utility>

namespace keld {

namespace {

template <typename T, std::size_t N>
void fill(AtomicArray<T, N>& cells, T value) noexcept {
    for (auto& c : cells) c.store(value, std::memory_order_relaxed);
}

}  // namespace

std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> build_pitch_histories() {
    std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> histories;
    for (auto& h : histories) h = pitch_history_new();
    return histories;
}

void shared_state_reset_midi_map(SharedState& shared) noexcept {
    fill(shared.midi_target, NO_TARGET);
    fill(shared.midi_min, 0.0f);
    fill(shared.midi_max, 1.0f);
    fill(shared.midi_mode, std::uint8_t{0});
    shared.learn_target.store(NO_TARGET, std::memory_order_relaxed);
}

std::shared_ptr<SharedState> shared_state_new(
    std::unique_ptr<TakeRecorder> take,
    std::array<std::shared_ptr<PitchHistory>, COPY_SLOT_COUNT> histories) {
    auto shared = std::make_shared<SharedState>();
    shared->take = std::move(take);
    shared->pitch_histories = std::move(histories);

    // Scalars start at their member initialisers; arrays are set here.
    fill(shared->eq_dyn_gains, 0.0f);
    shared_state_reset_midi_map(*shared);
    fill(shared->midi_fired, std::uint32_t{0});
    for (auto& row : shared->copy_time_sync) fill(row, std::int32_t{0});
    for (auto& row : shared->copy_cpu) fill(row, 0.0f);
    fill(shared->motion_pos, 0.0f);
    fill(shared->live_notes, std::uint64_t{0});
    fill(shared->lfo_phases, 0.0f);
    fill(shared->seq_positions, 0.0f);
    fill(shared->arp_notes, 0.0f);
    fill(shared->input_peaks, 0.0f);
    fill(shared->output_peaks, 0.0f);
    fill(shared->lufs, 0.0f);
    for (auto& v : shared->voice_positions) fill(v, 0.0f);
    fill(shared->time_sync, std::int32_t{0});
    fill(shared->section_cpu, 0.0f);
    fill(shared->band_gains, 0.0f);
    fill(shared->imager_bands, 0.0f);
    fill(shared->mod_source_values, 0.0f);
    fill(shared->arp_levels, 0.0f);
    fill(shared->status_flags, std::uint8_t{0});
    fill(shared->chain_order, std::uint8_t{0});
    fill(shared->copy_view, std::uint8_t{0});
    fill(shared->activity_levels, 0.0f);
    fill(shared->pitch_classes, 0.0f);
    fill(shared->smooth_centres, 0.0f);
    fill(shared->smooth_cuts, 0.0f);
    return shared;
}

}  // namespace keld
