#pragma once
// The space frame inside the dispatch: doubler, delay and reverb take the mono signal as it stood
// when their group began, and their wet pair passes the section's width and pan before it is added
// to the chain and to the group's sum.

#include <span>

#include "keld/dsp/stereo_spreader.h"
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

// A section's wet pairs through its spreader at rest (spreader_at_rest with `side_gain` and `g`)
// into the records: each record's pair and its group's sum take the spread pair, and a spread pair
// whose channels differ marks the record stereo; with `send`, the wet pair's sum is the record's
// send to a later reverb. Four records at a time, their pairs side by side, each lane the
// arithmetic of one record. `wet` is as long as `records`. [audio-thread]
void space_wet_at_rest(std::span<SampleRecord> records, std::span<const StereoSample> wet, bool send,
                       float side_gain, BalanceGains g) noexcept;

// The same a record at a time: the plain form. [audio-thread]
void space_wet_at_rest_reference(std::span<SampleRecord> records, std::span<const StereoSample> wet,
                                 bool send, float side_gain, BalanceGains g) noexcept;

}  // namespace keld
