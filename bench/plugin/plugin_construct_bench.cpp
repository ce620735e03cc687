// Time to construct one ZT KELD instance as the framework does (the parameter set with its four
// section copies on its own thread, the shared state with the take recorder and pitch histories),
// and the parts of it.
#include <benchmark/benchmark.h>

#include "keld/plugin/keld_plugin.h"
#include "keld/presets/params_init.h"

namespace {

void BM_ConstructInstance(benchmark::State& state) {
    for (auto _ : state) {
        auto plugin = keld::keld_plugin_default();
        benchmark::DoNotOptimize(plugin.get());
    }
}
BENCHMARK(BM_ConstructInstance)->Unit(benchmark::kMillisecond);

void BM_ParamsWithoutCopies(benchmark::State& state) {
    for (auto _ : state) {
        auto params = keld::keld_params_default(true);
        benchmark::DoNotOptimize(params.get());
    }
}
BENCHMARK(BM_ParamsWithoutCopies)->Unit(benchmark::kMillisecond);

void BM_SharedState(benchmark::State& state) {
    for (auto _ : state) {
        auto shared = keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories());
        benchmark::DoNotOptimize(shared.get());
    }
}
BENCHMARK(BM_SharedState)->Unit(benchmark::kMillisecond);

}  // namespace
