// Help lookups: `control_help_text` for the display name of every host parameter of an instance
// with its section copies (2179 names), as a frame that hovered every control in turn would ask.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "keld/editor/toolkit/help_texts.h"
#include "keld/params/keld_params.h"
#include "keld/presets/params_init.h"

namespace {

void BM_ControlHelpEveryName(benchmark::State& st) {
    const auto params = keld::keld_params_default(false);
    std::vector<std::string> names;
    for (const auto& entry : keld::param_map(*params)) names.push_back(entry.param->name());
    for (auto _ : st)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(keld::control_help_text(*params, name));
    st.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ControlHelpEveryName)->Unit(benchmark::kMicrosecond);

}  // namespace
