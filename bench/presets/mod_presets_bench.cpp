// The modulation preset lists as the PRESETS tab of the MODULATION page uses them: building the
// 317-entry factory list (once per process), filtering it per frame (a search and a category
// tab), and reading a 300-preset mod_presets.json (every frame the tab is shown).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/mod_preset_files.h"
#include "keld/presets/mod_preset_filter.h"

namespace {

using namespace keld;

void BM_BuildModPresetList(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(make_classic_mod_presets());
}
BENCHMARK(BM_BuildModPresetList)->Unit(benchmark::kMillisecond);

void filter_list(benchmark::State& state, std::string_view query, std::size_t tab) {
    const auto& list = classic_mod_presets();
    const std::vector<std::string> favorites{"Drifting Chorus", "Trap Motion"};
    const ModPresetFilter filter{.query = query, .tab = tab, .favorites = favorites};
    for (auto _ : state) {
        std::size_t shown = 0;
        for (const ModPreset& p : list) shown += mod_preset_matches(filter, p) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK_CAPTURE(filter_list, search_gate, "gate", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(filter_list, tab_genre_motion, "", 14)->Unit(benchmark::kMicrosecond);

// A 300-preset file in a folder of its own (APPDATA points there for the run).
void BM_ReadUserModPresets300(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / fmt::format("keld_mod_presets_bench_{}", ::getpid());
    ::setenv("APPDATA", folder.c_str(), 1);
    const auto& factory = classic_mod_presets();
    std::vector<ModPreset> mine;
    for (std::size_t i = 0; i < 300; ++i) {
        ModPreset p = factory[1 + i % (factory.size() - 1)];
        p.name = fmt::format("{} {}", p.name, i);
        mine.push_back(std::move(p));
    }
    if (!save_user_mod_presets(mine)) state.SkipWithError("the file could not be written");
    for (auto _ : state) benchmark::DoNotOptimize(read_user_mod_presets());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(mod_presets_path()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadUserModPresets300)->Unit(benchmark::kMillisecond);

}  // namespace
