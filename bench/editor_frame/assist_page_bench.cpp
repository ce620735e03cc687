// One frame of the ASSIST page, headless in the editor's own fonts: 120 chat lines (every
// eleventh a request, replies of one to three sentences), coaching on step 3, a listen run in
// progress with fresh analysis values, fixes waiting and eight last changes. What the GPU painter
// does afterwards is not counted. The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/frame/assist_panel.h"
#include "keld/plugin/shared_state.h"
#include "keld/records/voice_profile.h"
#include "keld/stages/take/analysis_publication.h"
#include "support/panel_frames.h"

namespace {

void BM_AssistPage(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->assist_log.clear();
    for (int i = 0; i < 120; ++i) {
        if (i % 11 == 0)
            state->assist_log.push_back(
                {true, fmt::format("make it darker and less reverb on the hook {}", i)});
        else
            state->assist_log.push_back(
                {false,
                 fmt::format("Made it darker: Air {} dB lower, Tilt toward the lows. Reverb down to 18% on "
                             "the HOOK scene, so the verse keeps its space.{}",
                             i % 4, i % 3 == 0 ? " Say \"undo\" to go back." : "")});
    }
    for (int i = 0; i < 8; ++i) state->last_changes.push_back(fmt::format("Air: {}.0 dB -> {}.5 dB", i, i));
    state->pending_fixes.emplace_back("hpf", keld::ChangeKind::Set, 120.0f);
    state->coach_step = 2;
    state->assist_open = true;

    // A run three seconds in: the engine published twice since the start.
    keld::start_capture(*state, keld::AnalysisMode::RawInput);
    state->diagnose_running = true;
    keld::Profile voice;
    voice.active_s = 3.0f;
    const auto values = keld::profile_values(voice);
    keld::publish_analysis_values(*state->shared->take, values);
    keld::publish_analysis_values(*state->shared->take, values);

    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::assist_panel(ui, setter, *state, {14, 86, 1226, 920});
    });
}
BENCHMARK(BM_AssistPage)->Unit(benchmark::kMicrosecond);

}  // namespace
