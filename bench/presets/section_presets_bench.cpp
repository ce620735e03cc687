// The factory section presets as the picker uses them every frame: the table of a section
// (a title compared against the thirteen, no work besides), and RACK's 1,120 items put in
// picker-list order: INIT, then each group in table order with its items sorted by name; the
// browser's entries over 600 user presets with a search typed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "keld/presets/preset_list_order.h"
#include "keld/presets/section_preset_lists.h"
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

// One frame's grid of the RACK browser on ALL with "warm" typed, beside 600 stored section
// presets of the section (every category searched, user names too).
void BM_BrowserEntriesSearch600(benchmark::State& state) {
    std::vector<SectionPreset> stored;
    for (std::size_t i = 0; i < 600; ++i)
        stored.push_back({"RACK", fmt::format("{} mine {}", i % 3 == 0 ? "Warm" : "Bright", i), {}});
    const SectionPresetLists lists = section_preset_lists(factory_section_presets("RACK"), stored, "RACK", 0);
    const std::vector<std::size_t> user = section_user_presets_sorted(stored, "RACK");
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto entries = section_browser_entries(lists.categories, user, stored, 0, "  warm ");
        shown = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = static_cast<double>(shown);
}
BENCHMARK(BM_BrowserEntriesSearch600)->Unit(benchmark::kMicrosecond);

}  // namespace
