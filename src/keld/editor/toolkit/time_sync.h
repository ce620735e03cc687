#pragma once
// Time parameters that can follow the song tempo: which parameters can (`TIME_SYNC_PARAMS`, in
// the order of the live division rows and of the audio side's slots), the note divisions they
// take (`SYNC_DIVISIONS`), and the editor's reading and writing of the choice. The choice is not
// a parameter: it lives in the live division rows of the shared `TempoSync` record and in the
// "ms-sync" list of the parameter set. No Dear ImGui here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "keld/editor/core/param_ref.h"
#include "keld/records/tempo_divisions.h"
#include "keld/records/tempo_sync.h"

namespace keld {

struct EditorState;

// A time parameter that can follow the tempo, with the range (ms) that bounds a division's time.
struct TimeSyncParam {
    std::string_view id;
    float min_ms = 0.0f, max_ms = 0.0f;
};

inline constexpr std::array<TimeSyncParam, MS_SYNC_SLOT_COUNT> TIME_SYNC_PARAMS = [] {
    constexpr std::array<std::array<float, 2>, MS_SYNC_SLOT_COUNT> RANGES{{
        {0.0f, 200.0f},  {0.0f, 200.0f},   {0.0f, 200.0f},                    // pre-delays
        {0.0f, 250.0f},  {0.0f, 250.0f},   {0.0f, 250.0f}, {0.0f, 250.0f},    // harmony voices
        {0.0f, 100.0f},  {0.0f, 100.0f},   {0.0f, 100.0f}, {0.0f, 100.0f},    // doubles
        {0.1f, 100.0f},  {10.0f, 1000.0f}, {0.1f, 100.0f}, {10.0f, 1000.0f},  // compressors
        {0.5f, 100.0f},  {20.0f, 1000.0f}, {5.0f, 500.0f}, {10.0f, 1000.0f},  // multiband, limiter, gate
        {0.0f, 1500.0f}, {0.0f, 500.0f},                                      // vibrato, transition
    }};
    std::array<TimeSyncParam, MS_SYNC_SLOT_COUNT> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = {MS_SYNC_SLOT_IDS[k], RANGES[k][0], RANGES[k][1]};
    return rows;
}();

// A note division a synced time takes: its name and length in beats (a quarter note is one).
using SyncDivision = DivisionEntry;
static_assert(SYNC_DIVISIONS.size() == 21);
// The index of the last division: the top of the division knob's and control's range.
inline constexpr float LAST_SYNC_DIVISION = static_cast<float>(SYNC_DIVISIONS.size() - 1);

// The tempo the editor times divisions at: the one the audio thread last published, 120 BPM when
// that is 1 or less. [editor-thread]
[[nodiscard]] float sync_tempo(const TempoSync& sync) noexcept;

// The division (0..20) whose length at `bpm` (clamped to 30..300) is nearest to `ms`; the shorter
// one on equal distance. [thread-safe]
[[nodiscard]] std::int32_t nearest_sync_division(float ms, float bpm) noexcept;

// The row of a parameter: its id in the editor's parameter list, matched exactly. While a section
// copy is drawn the copy's own ids ("x3_atk") are matched without their prefix; a copy's id met
// while no copy is drawn has no row. [editor-thread]
[[nodiscard]] std::optional<std::size_t> time_sync_index(const EditorState& state, const ParamRef& param);

// The live choice of a row: a division 0..20, or negative for milliseconds; the drawn copy's row
// while a copy is drawn, else the main one. [editor-thread]
[[nodiscard]] std::int32_t time_sync_division(const EditorState& state, std::size_t row) noexcept;

// Stores the choice of a row (division 0..20, negative = milliseconds) in the live row and the
// "ms-sync" list of the drawn copy while a copy is drawn, else of the main set. A list whose lock
// is broken keeps its entries; the live row still changes. Rows above 20 are refused. [editor-thread]
void set_time_sync(EditorState& state, std::size_t row, std::int32_t division);

}  // namespace keld
