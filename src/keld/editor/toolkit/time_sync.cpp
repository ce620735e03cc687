#include "keld/editor/toolkit/time_sync.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "keld/editor/core/editor_state.h"
#include "keld/params/keld_params.h"

namespace keld {
namespace {

constexpr float DEFAULT_TEMPO = 120.0f;

// The id under which the editor's list holds a parameter: by its host position when that entry is
// the parameter, else by a search.
std::string_view param_id(const EditorParamList& list, const ParamRef& param) noexcept {
    if (param.index < list.entries.size() && list.entries[param.index].ref == param)
        return list.entries[param.index].id;
    for (const EditorParam& e : list.entries)
        if (e.ref == param) return e.id;
    return {};
}

// The live division row the editor reads and writes: the drawn copy's, else the main set's.
TimeSyncRow& live_row(const EditorState& state) noexcept {
    TempoSync& sync = tempo_sync(state);
    if (state.drawing_copy && *state.drawing_copy < sync.copy_rows.size())
        return sync.copy_rows[*state.drawing_copy];
    return sync.rows;
}

// The parameter set whose "ms-sync" list goes with `live_row`.
KeldParams* sync_set(const EditorState& state) noexcept {
    KeldParams* main = state.instance_params ? state.instance_params.get() : state.params.get();
    if (main == nullptr || !state.drawing_copy) return main;
    const auto& copies = main->section_copies.copies;
    return *state.drawing_copy < copies.size() ? copies[*state.drawing_copy].get() : nullptr;
}

}  // namespace

float sync_tempo(const TempoSync& sync) noexcept {
    const float bpm = sync.display_tempo.load(std::memory_order_relaxed);
    return bpm > 1.0f ? bpm : DEFAULT_TEMPO;  // NaN too
}

std::int32_t nearest_sync_division(float ms, float bpm) noexcept {
    std::int32_t best = 0;
    float best_distance = std::abs(synced_ms(0, bpm) - ms);
    for (std::int32_t i = 1; i < static_cast<std::int32_t>(SYNC_DIVISIONS.size()); ++i) {
        const float distance = std::abs(synced_ms(i, bpm) - ms);
        if (distance < best_distance) {  // strict: the shorter division keeps a tie
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<std::size_t> time_sync_index(const EditorState& state, const ParamRef& param) {
    std::string_view id = param_id(state.param_list, param);
    if (state.drawing_copy && !state.copy_prefix.empty() && id.starts_with(state.copy_prefix))
        id.remove_prefix(state.copy_prefix.size());
    for (std::size_t row = 0; row < TIME_SYNC_PARAMS.size(); ++row)
        if (TIME_SYNC_PARAMS[row].id == id) return row;
    return std::nullopt;
}

std::int32_t time_sync_division(const EditorState& state, std::size_t row) noexcept {
    if (row >= TIME_SYNC_PARAMS.size()) return -1;
    return live_row(state)[row].load(std::memory_order_relaxed);
}

void set_time_sync(EditorState& state, std::size_t row, std::int32_t division) {
    if (row >= TIME_SYNC_PARAMS.size()) return;
    const std::int32_t stored = division < 0 ? -1 : division;
    live_row(state)[row].store(stored, std::memory_order_relaxed);

    KeldParams* set = sync_set(state);
    if (set == nullptr) return;
    if (auto list = set->fields.ms_sync.write()) {
        const std::string_view id = TIME_SYNC_PARAMS[row].id;
        std::erase_if(*list, [&](const MsSyncEntry& e) { return e.id == id; });
        if (stored >= 0) list->push_back({std::string{id}, stored});
    }
}

}  // namespace keld
