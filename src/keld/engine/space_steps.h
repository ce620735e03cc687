#pragma once
// The space frame inside the dispatch: doubler, delay and reverb take the mono signal as it stood
// when their group began, and their wet pair passes the section's width and pan before it is added
// to the chain and to the group's sum.

#include "keld/engine/chain_engine.h"
#include "keld/engine/sample_record.h"

namespace keld {

// One space section (doubler, delay or reverb) at its chain position; refreshes the section's
// per-block values at the first sample of a chunk. [audio-thread]
void run_space(ChainEngine& engine, SectionId id, SampleRecord& record,
               const SectionContext& context) noexcept;

// The same over a run of records, each section's settings looked at once; `run.dry` gets each
// record's input. [audio-thread]
void run_space_records(ChainEngine& engine, SectionId id, const RecordRun& run,
                       const SectionContext& context) noexcept;

}  // namespace keld
