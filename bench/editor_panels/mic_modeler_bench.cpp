// One frame of the MIC MODELER window with both columns searching "a" (80 rows each, the rest
// counted), headless: NewFrame, the window, Render, in the editor's own fonts; and one rebuild
// of the plotted curve (a fresh model designed for the settings, read at 121 frequencies). The
// budgets are 2 ms of CPU a frame and 1 ms a rebuild.
#include <benchmark/benchmark.h>

#include "keld/assistant/mic_plot.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/mic_modeler_window.h"
#include "support/panel_frames.h"

namespace {

void BM_MicModelerFrame(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->mic_modeler_open = true;
    state->mic_search = {"a", "a"};
    const keld::ControlRect screen{0, 0, 1240, 954}, input{14, 70, 132, 920};
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::open_mic_modeler(ui, setter, *state, input, screen);
    });
}
BENCHMARK(BM_MicModelerFrame)->Unit(benchmark::kMicrosecond);

void BM_MicCurveRebuild(benchmark::State& bench) {
    keld::MicCurveCache cache;
    const keld::MicChoice from{.type = 0, .db = 1, .sw = 1}, to{.type = 2};
    float morph = 50.0f;
    for (auto _ : bench) {
        morph = morph == 50.0f ? 60.0f : 50.0f;  // a new key every time: always a rebuild
        benchmark::DoNotOptimize(keld::mic_curve_update(cache, from, to, morph, 8.0f));
    }
}
BENCHMARK(BM_MicCurveRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
