// The tour over the full view: one headless frame as in editor_frame_bench on full-tour step 44
// (MONITOR, six control names looked up inside the output column), budget 2 ms of CPU; and a
// frame's worth of control registrations, which reuse the list's storage once it has grown.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "full_view_frames.h"
#include "keld/editor/core/control_registry.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

void BM_FullViewFrameOnTourStep44(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->tour = 44;
    state->tour_full = true;
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewFrameOnTourStep44)->Unit(benchmark::kMicrosecond);

void BM_RegisterAFullFrameOfControls(benchmark::State& bench) {
    constexpr std::array<std::string_view, 4> NAMES{"DRIVE", "TOUR AT START: OFF", "TAB CLEANUP", "MIX"};
    for (auto _ : bench) {
        keld::clear_control_rects();
        for (std::size_t i = 0; i < keld::CONTROL_RECT_CAPACITY; ++i)
            keld::register_control_rect(NAMES[i % NAMES.size()], {0, 0, 10, 10});
        benchmark::DoNotOptimize(keld::control_rects().data());
    }
}
BENCHMARK(BM_RegisterAFullFrameOfControls)->Unit(benchmark::kMicrosecond);

}  // namespace
