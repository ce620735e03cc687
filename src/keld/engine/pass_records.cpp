#include "keld/engine/pass_records.h"

#include "keld/dsp/instruction_set.h"
#include "keld/engine/run_stats.h"

namespace keld {

void pass_records(ChainEngine& e, const RecordRun& run) noexcept {
    keep_inputs(run);
    e.run_passes = true;
    if (e.pass_stats) {
        e.run_stats = e.pass_stats;
        return;
    }
    e.pass_even = false;  // nothing known of the records' lanes
    e.run_stats = Kernel<&pass_stats_body>::run(run.dry.data(), run.dry.size());
}

}  // namespace keld
