// The factory section presets as the picker uses them every frame: the table of a section
// (a title compared against the thirteen, no work besides), and RACK's 1,120 items put in
// picker-list order: INIT, then each group in table order with its items sorted by name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "keld/presets/preset_list_order.h"
#include "keld/presets/section_preset_table.h"

namespace {

using namespace keld;

void section_table(benchmark::State& state, std::string_view title) {
    for (auto _ : state) benchmark::DoNotOptimize(factory_section_presets(title).data());
}
BENCHMARK_CAPTURE(section_table, first, "EQ");
BENCHMARK_CAPTURE(section_table, last, "DYNAMICS");
BENCHMARK_CAPTURE(section_table, none, "OUTPUT");

void BM_RackPickerList(benchmark::State& state) {
    std::vector<std::string_view> names;
    for (auto _ : state) {
        names.clear();
        names.emplace_back("INIT");
        for (const SectionPresetGroup& g : factory_section_presets("RACK")) {
            const auto first = names.size();
            for (const SectionPresetItem& item : g.items) names.push_back(item.name);
            std::stable_sort(names.begin() + static_cast<std::ptrdiff_t>(first), names.end(),
                             preset_list_less);
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_RackPickerList);

}  // namespace
