#include "keld/engine/pass_records.h"

#include "keld/dsp/instruction_set.h"
#include "keld/engine/run_stats.h"

namespace keld {

void pass_records(ChainEngine& e, const RecordRun& run) noexcept {
    e.run_passes = true;
    // Known, they were left by a position that left each record as its pair in `run.dry`, which
    // nothing has changed since: the pairs are kept already.
    if (e.pass_stats) {
        e.run_stats = e.pass_stats;
        return;
    }
    keep_inputs(run);
    e.pass_even = false;  // nothing known of the records' lanes
    e.run_stats = Kernel<&pass_stats_body>::run(run.dry.data(), run.dry.size());
}

}  // namespace keld
