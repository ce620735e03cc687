// The listening tabs: the key spectrum of the sidechain (a 4096-point transform, budget 1 ms),
// and full-view frames with DYNAMICS showing the SMART de-esser view or SMOOTH's view, and with
// the EQ tab capturing a reference from the sidechain (budget 2 ms of CPU each).
#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "full_view_frames.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/panels/key_detect.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/set_plain.h"

namespace {

constexpr std::uint8_t EQ_TAB = 1, DYNAMICS_TAB = 2;

std::unique_ptr<keld::EditorState> triad_state() {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    // A C major triad on the sidechain and moving meters.
    keld::TakeRecorder& take = *state->shared->take;
    for (std::size_t i = 0; i < keld::TAKE_SIDECHAIN_RING; ++i) {
        double v = 0.0;
        for (const double hz : {261.63, 329.63, 392.0})
            v += 0.2 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 48000.0);
        take.sidechain_ring[i].store(static_cast<float>(v));
    }
    take.sidechain_connected.store(1);
    for (std::size_t k = 0; k < keld::DYN_METER_COUNT; ++k) {
        state->shared->deess_centres[k].store(4000.0f * std::exp2(static_cast<float>(k) / 3.0f));
        take.dyn_meters[k].store(static_cast<float>(k));
    }
    for (std::size_t k = 0; k < keld::SMOOTH_REGION_COUNT; ++k) {
        state->shared->smooth_centres[k].store(80.0f * std::exp2(static_cast<float>(k) / 3.0f));
        state->shared->smooth_cuts[k].store(static_cast<float>(k % 7));
    }
    return state;
}

void BM_KeySpectrumChroma(benchmark::State& bench) {
    auto state = triad_state();
    for (auto _ : bench) benchmark::DoNotOptimize(keld::key_spectrum_chroma(*state));
}
BENCHMARK(BM_KeySpectrumChroma)->Unit(benchmark::kMicrosecond);

void BM_FullViewDynamicsSmart(benchmark::State& bench) {
    auto state = triad_state();
    state->selected_tab = DYNAMICS_TAB;
    bench::set_plain(*state, "dssmart", 1.0f);
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewDynamicsSmart)->Unit(benchmark::kMicrosecond);

void BM_FullViewDynamicsSmooth(benchmark::State& bench) {
    auto state = triad_state();
    state->selected_tab = DYNAMICS_TAB;
    state->dynamics_page = 3;
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewDynamicsSmooth)->Unit(benchmark::kMicrosecond);

void BM_FullViewEqCapturing(benchmark::State& bench) {
    auto state = triad_state();
    state->selected_tab = EQ_TAB;
    // A reference capture that never ends while the benchmark runs.
    state->match_capture_vocal = false;
    state->match_capture_until = 1e12;
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewEqCapturing)->Unit(benchmark::kMicrosecond);

}  // namespace
