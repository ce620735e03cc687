#pragma once
// The tempo-following choices of the time parameters as the audio thread reads them, and the
// tempo the editor times them at. Part of the plug-in's shared block; the editor's time controls
// are handed this record alone. The persisted form is each set's "ms-sync" list.
//
// Every cell is an atomic, used relaxed.

#include <array>
#include <atomic>
#include <cstdint>

#include "keld/records/copy_opt.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

// One division per time-sync slot: -1 milliseconds, else a division 0..20.
using TimeSyncRow = std::array<std::atomic<std::int32_t>, MS_SYNC_SLOT_COUNT>;

struct TempoSync {
    TimeSyncRow rows;                               // the main set
    std::array<TimeSyncRow, COPY_COUNT> copy_rows;  // each section copy x2_ .. x5_
    std::atomic<float> display_tempo{0.0f};         // BPM: own tempo when "tmpown" is on, else the host's
};

}  // namespace keld
