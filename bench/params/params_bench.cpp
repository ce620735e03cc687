// Time to build the parameter set of one instance, as the plug-in does at construction (with the
// four section copies, reading the user's files five times), and to list its parameter map.

#include <benchmark/benchmark.h>

#include "keld/params/keld_params.h"
#include "keld/presets/params_init.h"

namespace {

void BM_KeldParamsWithCopies(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(keld::keld_params_default(false));
}
BENCHMARK(BM_KeldParamsWithCopies)->Unit(benchmark::kMillisecond);

void BM_KeldParamsWithoutCopies(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(keld::keld_params_default(true));
}
BENCHMARK(BM_KeldParamsWithoutCopies)->Unit(benchmark::kMillisecond);

void BM_ParamMapWithCopies(benchmark::State& state) {
    const auto params = keld::keld_params_default(false);
    for (auto _ : state) benchmark::DoNotOptimize(keld::param_map(*params));
}
BENCHMARK(BM_ParamMapWithCopies)->Unit(benchmark::kMicrosecond);

}  // namespace
