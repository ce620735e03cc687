// Factory bank lookups as the editor uses them: a preset by name (current, legacy, unknown),
// every parameter of the instance resolved for one preset (a whole preset load), and the
// display list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/params_init.h"
#include "keld/presets/preset_likeness.h"
#include "keld/presets/preset_tags.h"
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

// 300 user presets holding every parameter of the instance, as saved.
std::vector<UserPreset> bench_user_presets(const fw::ParamList& list) {
    std::vector<UserPreset> user;
    for (int i = 0; i < 300; ++i) {
        UserPreset p{.name = "My Take " + std::to_string(i)};
        for (const auto& e : list) p.values[e.id] = e.param->default_plain();
        user.push_back(std::move(p));
    }
    return user;
}

// Tags of the 690 factory and 300 user presets: the PRESETS page's cache rebuild. Budget 20 ms.
void BM_TagCacheRebuild(benchmark::State& state) {
    const auto params = keld_params_default(true);
    const fw::ParamList list = param_map(*params);
    const auto user = bench_user_presets(list);
    for (auto _ : state) {
        PresetTagCache cache;
        rebuild_preset_tag_cache(cache, factory_preset_list(), user, 1, param_map_by_id(list));
        benchmark::DoNotOptimize(cache.tags.size());
    }
}
BENCHMARK(BM_TagCacheRebuild)->Unit(benchmark::kMillisecond);

// One LIKE press over the same presets: candidates, distances, the 16 nearest. Budget 20 ms.
void BM_LikeRows(benchmark::State& state) {
    const auto params = keld_params_default(true);
    const fw::ParamList list = param_map(*params);
    const auto user = bench_user_presets(list);
    for (auto _ : state) {
        const ParamMap map = param_map_by_id(list);
        benchmark::DoNotOptimize(like_rows("Big Hook", like_candidates(factory_preset_list(), user, map)));
    }
}
BENCHMARK(BM_LikeRows)->Unit(benchmark::kMillisecond);

// The feature vector of every factory preset, as "More like this" builds its candidates.
void BM_SimilarityVectorFactory(benchmark::State& state) {
    const auto params = keld_params_default(true);
    const fw::ParamList list = param_map(*params);
    const ParamMap map = param_map_by_id(list);
    for (auto _ : state)
        for (const FactoryPreset* preset : factory_preset_list())
            benchmark::DoNotOptimize(similarity_vector(map, factory_value_lookup(*preset)));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(factory_preset_list().size()));
}
BENCHMARK(BM_SimilarityVectorFactory)->Unit(benchmark::kMillisecond);

}  // namespace
