// RANDOMIZE's new chain for a genre over every parameter of the instance: the genre's presets
// looked up, each parameter of the twelve sections set from its source preset as one gesture
// (to a host that does nothing), the name and the log line. The undo history is emptied between
// runs, outside the timing, so each run records its step. The budget is 10 ms of CPU.
#include <benchmark/benchmark.h>

#include "keld/editor/presets/randomize_action.h"
#include "keld/presets/randomize.h"
#include "support/panel_frames.h"

namespace {

void BM_NewGenreChain(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    std::size_t genre = 0;
    for (auto _ : bench) {
        keld::randomize_genre_chain(*state, setter, genre);
        genre = (genre + 1) % keld::GENRE_COUNT;
        bench.PauseTiming();
        state->history = {};
        state->assist_log.clear();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_NewGenreChain)->Unit(benchmark::kMicrosecond);

}  // namespace
