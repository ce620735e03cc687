// One run of the voice builder over the default sound, starting from the R&B style group (the
// candidates scored, the preset's values, the voice rules, the Hook's changes). The budget is
// 1 ms of CPU.
#include <benchmark/benchmark.h>

#include "keld/editor/assistant/voice_setup.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

void BM_BuildVoiceSetup(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    const std::vector<float> base = keld::current_param_values(*state);
    keld::Profile voice;
    voice.active_s = 10.0f;
    voice.pitch_hz = 180.0f;
    voice.pitch_lo_hz = 140.0f;
    voice.sung = 0.7f;
    for (auto _ : bench) benchmark::DoNotOptimize(keld::build_voice_setup(*state, base, voice, true, 4, 1));
}
BENCHMARK(BM_BuildVoiceSetup)->Unit(benchmark::kMicrosecond);

}  // namespace
