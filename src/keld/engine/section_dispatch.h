#pragma once
// Runs one section on one sample. Sections whose stage does not exist yet pass their input
// through unchanged, in their place in the chain:
//
//   id  section           stage
//    0  cleanup           stages/cleanup.h
//    1  EQ                stages/equaliser.h (linear phase: stages/linear_phase_eq.h)
//    2  dynamics          stages/dynamics.h (compressors, smooth, de-essers)
//    3  tune + harmony    stages/tuner.h, stages/harmony.h (tune_steps.h)
//    4  tone              stages/tone.h
//    5  FX                stages/fx.h
//    6  rack              stages/rack.h (rack_steps.h)
//    7  doubler           stages/doubler.h, in the space frame (space_steps.h)
//    8  delay             stages/delay.h, likewise
//    9  reverb            stages/reverb.h, likewise
//   10  imager            stages/imager.h (main engine only)
//   12  pitch edit        its own tuner when apart from tune (tune_steps.h)
//   13  keld arp          stages/arpeggiator.h (arp_steps.h, main engine only)

#include <cstddef>
#include <span>

#include "keld/engine/chain_engine.h"
#include "keld/engine/run_stats.h"
#include "keld/engine/sample_record.h"

namespace keld {

// [audio-thread]
void dispatch_section(ChainEngine& engine, SectionId id, SampleRecord& record,
                      const SectionContext& context) noexcept;

// Runs a section over a run of records: the context's index and sidechain follow the samples,
// and `run.dry` gets each record's input or the section's latent dry pair. [audio-thread]
void dispatch_run(ChainEngine& engine, SectionId id, const RecordRun& run, SectionContext& context) noexcept;

// The most sections a mono group holds: cleanup, EQ and dynamics.
inline constexpr std::size_t MONO_GROUP_MAX = 3;

// Whether a section works on the mids of its records in the plain way a mono group runs: cleanup,
// dynamics, and the EQ unless in linear phase. [audio-thread]
bool joins_mono_group(const ChainEngine& engine, SectionId id) noexcept;

// Sections that each join a mono group, one after another over a run, with one gather of the
// records' mids and sides and one write-back: the records, the frame and `run.dry` (the last
// section's input pairs) as each section's dispatch_run leaves them in turn, and into `stats` each
// section's peak, and its sums with a recorder to read them, as run_stats_of would find them after
// it. [audio-thread]
void dispatch_mono_group(ChainEngine& engine, std::span<const SectionId> ids, const RecordRun& run,
                         const Settings& settings, std::span<RunStats> stats) noexcept;

// `step(record, context)` on each record of a run, for sections that work one sample at a time.
template <class Step>
[[gnu::always_inline]] inline void each_record(ChainEngine& e, const RecordRun& run, SectionContext& ctx,
                                               Step&& step) noexcept {
    for (std::size_t k = 0; k < run.records.size(); ++k) {
        SampleRecord& r = run.records[k];
        ctx.index = run.first + k;
        ctx.sidechain = run.sidechain[ctx.index];
        const StereoSample in{r.left, r.right};
        e.latent_dry.reset();
        step(r, ctx);
        run.dry[k] = e.latent_dry ? *e.latent_dry : in;
    }
}

// The sections as the block process calls them: one sample, or a run of records.
struct SectionDispatch {
    void operator()(ChainEngine& e, SectionId id, SampleRecord& r, const SectionContext& ctx) const noexcept {
        dispatch_section(e, id, r, ctx);
    }
    void run(ChainEngine& e, SectionId id, const RecordRun& run, SectionContext& ctx) const noexcept {
        dispatch_run(e, id, run, ctx);
    }
    bool joins_mono_group(const ChainEngine& e, SectionId id) const noexcept {
        return keld::joins_mono_group(e, id);
    }
    void mono_group(ChainEngine& e, std::span<const SectionId> ids, const RecordRun& run, const Settings& s,
                    std::span<RunStats> stats) const noexcept {
        dispatch_mono_group(e, ids, run, s, stats);
    }
};

}  // namespace keld
