// The chain morph's block step (apply_chain_morph) while the amount moves, with sides as large as
// a host state or an imported pack can make them: each side is handed over with 100 000 entries
// naming real parameters, B in the order of A (as the editor stores them; argument 0) or in the
// reverse order (argument 1), so that no entry of A finds its partner at the same place in B.
// The state reader keeps what the product can use of a side, so the step's cost is bounded by
// the parameter count, not by what the text held.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/layout_handover.h"
#include "keld/plugin/param_index.h"
#include "keld/plugin/scene_morph.h"
#include "keld/records/chain_records_json.h"

namespace keld {
namespace {

constexpr std::size_t SIDE_ENTRIES = 100'000;

struct MorphRig {
    std::unique_ptr<KeldPlugin> plugin = keld_plugin_default();
    fw::ParamList list = plugin->param_list();
    std::vector<ParamIndexEntry> index;
    fw::OutputEvents out;
    SceneRuntime rt;
    LayoutHandover handover;

    explicit MorphRig(bool reversed) {
        for (std::size_t i = 0; i < list.size(); ++i) index.emplace_back(list[i].id, i);
        std::ranges::stable_sort(index, {}, &ParamIndexEntry::first);
        ChainMorph morph{.a = ChainSide{}, .b = ChainSide{}, .gen = 1};
        for (std::size_t e = 0; e < SIDE_ENTRIES; ++e) {
            const std::string id(list[e % list.size()].id);
            morph.a->vals.push_back({id, 0.2f});
            morph.b->vals.push_back({id, 0.8f});
        }
        if (reversed) std::ranges::reverse(morph.b->vals);
        if (!fields().chain_morph.load(json_write_text(morph))) std::abort();
        handover.renew(fields(), *plugin->shared());
    }
    PersistedFields& fields() { return plugin->params().fields; }
    LayoutFields layout() { return {fields(), *plugin->shared(), handover}; }
    void morph(float amount) {
        out.clear();
        apply_chain_morph(rt, {.chain_amount = amount}, layout(), index, {list, out, 0});
    }
};

void BM_ChainMorphStep(benchmark::State& state) {
    MorphRig rig(state.range(0) != 0);
    rig.morph(0.3f);  // the new gen: nothing moves yet
    bool up = false;
    for (auto _ : state) {
        up = !up;
        rig.morph(up ? 0.31f : 0.3f);  // moves every block, never across the middle
        benchmark::DoNotOptimize(rig.out);
    }
    state.counters["params"] = static_cast<double>(rig.list.size());
    state.counters["side_entries_kept"] =
        static_cast<double>(rig.fields().chain_morph.read()->a->vals.size());
}
BENCHMARK(BM_ChainMorphStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keld
