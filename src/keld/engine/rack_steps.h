#pragma once
// The effect rack inside the dispatch: the block update at the first sample of a chunk, the six
// slots on the chain's pair, and the activity meters handed to the recorder.

#include "keld/engine/chain_engine.h"
#include "keld/engine/sample_record.h"

namespace keld {

// The rack section at its chain position, on one record or on a run of them. [audio-thread]
void run_rack(ChainEngine& engine, SampleRecord& record, const SectionContext& context) noexcept;
void run_rack_records(ChainEngine& engine, const RecordRun& run, SectionContext& context) noexcept;

// Copies the slots' activity peaks into the recorder and clears them. [audio-thread]
void rack_publish(RackState& rack, TakeRecorder& take) noexcept;

}  // namespace keld
