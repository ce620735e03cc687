#pragma once
// Sections that pass a run's records on as they are: each record's own pair is what its common step
// mixes it against, so the run's peak and sums are those of a pass, which the position before may
// have left for it.

#include "keld/engine/chain_engine.h"
#include "keld/engine/sample_record.h"

namespace keld {

// keep_inputs, with the pass's peak and sums handed to the common step: those the position before
// left (whose records already are their kept pairs), else taken from the pairs kept.
// [audio-thread]
void pass_records(ChainEngine& engine, const RecordRun& run) noexcept;

}  // namespace keld
