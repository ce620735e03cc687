// Factory bank lookups as the editor uses them: a preset by name (current, legacy, unknown),
// every parameter of the instance resolved for one preset (a whole preset load), and the
// display list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/params_init.h"
#include "keld/presets/preset_value.h"
#include "keld/state/preset_rename.h"

namespace {

using namespace keld;

void find_by_name(benchmark::State& state, std::string_view name) {
    for (auto _ : state) benchmark::DoNotOptimize(find_factory_preset(name));
}
BENCHMARK_CAPTURE(find_by_name, hit_last_stored, "Tune Only");
BENCHMARK_CAPTURE(find_by_name, legacy_upper_case, "OTTOLINE DELLACOMBE STYLE");
BENCHMARK_CAPTURE(find_by_name, miss, "No Such Preset");

void BM_PresetValueWholeInstance(benchmark::State& state) {
    const auto params = keld_params_default(true);
    std::vector<std::string> ids;
    for (const auto& e : param_map(*params)) ids.push_back(e.id);
    const FactoryPreset& preset = *find_factory_preset("Seven-Voice Hook Choir");
    for (auto _ : state)
        for (const auto& id : ids) benchmark::DoNotOptimize(preset_value(preset, id));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_PresetValueWholeInstance);

void BM_FactoryPresetList(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(factory_preset_list().data());
}
BENCHMARK(BM_FactoryPresetList);

}  // namespace
