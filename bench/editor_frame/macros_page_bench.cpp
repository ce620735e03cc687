// The MACROS page over the full frame: one headless frame as in editor_frame_bench with eight
// macros of ten targets each (the page reads, pads and compares the list every frame and writes
// nothing). The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "full_view_frames.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

constexpr std::size_t TARGETS = 10;

void BM_MacrosPage8x10Targets(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    std::vector<keld::MacroDef> macros;
    const auto& entries = state->param_list.entries;
    for (std::size_t m = 0; m < 8; ++m) {
        keld::MacroDef def{"MACRO " + std::to_string(m + 1), {}};
        for (std::size_t k = 0; k < TARGETS; ++k)
            def.targets.push_back({entries[20 + m * TARGETS + k].id, 0.0f, 1.0f});
        macros.push_back(std::move(def));
    }
    *keld::instance_fields(*state).macros.write() = std::move(macros);
    state->macros_open = true;
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_MacrosPage8x10Targets)->Unit(benchmark::kMicrosecond);

}  // namespace
