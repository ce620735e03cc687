// The pitch strip alone, headless, on its busiest frame: 300 frames of voiced pitch gliding
// over an octave (cleaned and ranged every frame) and 120 chat lines laid out and wrapped. Part
// of the full view's 2 ms budget.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <string>

#include "keld/editor/frame/pitch_strip.h"
#include "support/panel_frames.h"

namespace {

void BM_PitchStripBusy(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    for (int i = 0; i < 120; ++i)
        state->assist_log.push_back(
            {i % 3 == 0, "Made it a little darker: the high shelf down 2 dB and the air band softer, line " +
                             std::to_string(i)});
    keld::SharedState& shared = *state->shared;
    shared.status_flags[1].store(1);
    shared.pitch_confidence.store(0.8f);
    int frame = 0;
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        const float note = 60.0f + 6.0f * std::sin(0.05f * static_cast<float>(frame++));
        shared.tuner_pitch.store(note + 0.2f);
        shared.tuner_second.store(std::round(note));
        keld::pitch_view(ui, setter, *state, {14, 60, 1226, 216});
    });
}
BENCHMARK(BM_PitchStripBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
