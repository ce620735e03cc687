// The MIXER page over the full frame: one headless frame as in editor_frame_bench with a full
// frame history (every strip's meter lit, the output card's series over 1024 frames), once with
// the card on BANDS and once on SPECTRUM with 4 s of columns (one FFT of 2048 samples and one
// column added per frame, every cell lit). The budget is 2 ms of CPU each.
#include <benchmark/benchmark.h>

#include <cmath>

#include "full_view_frames.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

std::unique_ptr<keld::EditorState> mixer_state(std::uint8_t view) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    keld::TakeRecorder& take = *state->shared->take;
    for (std::size_t f = 0; f < keld::HISTORY_FRAMES; ++f) {
        const float wobble = 0.5f + 0.4f * std::sin(static_cast<float>(f) * 0.05f);
        for (std::size_t c = 0; c < keld::HISTORY_FRAME_VALUES; ++c)
            take.history[f * keld::HISTORY_FRAME_VALUES + c].store(wobble * 0.5f);
        take.history[f * keld::HISTORY_FRAME_VALUES + 28].store(wobble * 6.0f);
        take.history[f * keld::HISTORY_FRAME_VALUES + 31].store(-30.0f + wobble * 20.0f);
    }
    take.history_frames.store(5000);
    for (std::size_t i = 0; i < take.scope_after.size(); ++i)
        take.scope_after[i].store(0.5f * std::sin(static_cast<float>(i) * 0.3f) +
                                  0.2f * std::sin(static_cast<float>(i) * 0.011f));
    state->mixer_open = true;
    state->out_view = view;
    if (view == 4)
        for (double t = -3.99; t <= 0.0; t += 0.016) {
            keld::SpectrumColumn column{t, {}};
            column.levels.fill(-20.0f);
            state->spectrogram.push_back(column);
        }
    return state;
}

void BM_MixerPageBands(benchmark::State& bench) {
    auto state = mixer_state(1);
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_MixerPageBands)->Unit(benchmark::kMicrosecond);

void BM_MixerPageFullSpectrum(benchmark::State& bench) {
    auto state = mixer_state(4);
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_MixerPageFullSpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace
