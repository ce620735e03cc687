#pragma once
// The section steps of tone, FX and imager inside the dispatch: the per-block refresh at the first
// sample of a chunk, the mid/side split around the mono stages, and the imager's meters. Each
// runs on one record, or on a run of records (`run.dry` gets the pair the common step mixes against).

#include "keld/engine/chain_engine.h"
#include "keld/engine/sample_record.h"

namespace keld {

// Tone on the mid; the side comes back delayed by the section's latency. [audio-thread]
void run_tone(ChainEngine& engine, SampleRecord& record, const SectionContext& context) noexcept;
void run_tone_records(ChainEngine& engine, const RecordRun& run, const SectionContext& context) noexcept;

// FX on the mid, stereo out; the side comes back delayed by the section's latency. [audio-thread]
void run_fx(ChainEngine& engine, SampleRecord& record, const SectionContext& context) noexcept;
void run_fx_records(ChainEngine& engine, const RecordRun& run, const SectionContext& context) noexcept;

// The imager while it is on and not comparing; keeps the engine's imager meters. Main engine
// only. [audio-thread]
void run_imager(ChainEngine& engine, SampleRecord& record, const SectionContext& context) noexcept;
void run_imager_records(ChainEngine& engine, const RecordRun& run, const SectionContext& context) noexcept;

}  // namespace keld
