// One editor frame at the default size (1240 x 954 at scale 0.9) showing the full view at the
// defaults, headless: NewFrame, the guarded update (theme, style check, central panel, main
// frame with header, middle area and footer), Render. What the GPU painter does afterwards is
// not counted. The frame's budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include "full_view_frames.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

void BM_FullViewFrame(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
