// Full-view frames with the voices' tabs open: HARMONY with 3D on (the side view) and a motion
// running, and DOUBLER with every double on (budget 2 ms of CPU each).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "full_view_frames.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/set_plain.h"

namespace {

// Each benchmark builds a state of its own, selects a tab by number, sets parameters by their text
// ids and passes the state to run_full_view_frames. Neither loops over the benchmark state itself,
// so the setup has to be complete before that call.
constexpr std::uint8_t HARMONY_TAB = 4, DOUBLER_TAB = 8;

// Builds new parameters and shared state on every call, so nothing one benchmark sets carries over
// into the other.
std::unique_ptr<keld::EditorState> default_state() {
    return keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
}

// Voice positions are stored once, before the frames, and repeat every five voices: k = 0 gives
// -0.2, k = 4 gives 0.2, k = 5 is back at -0.2, the same on all three axes.
void BM_FullViewHarmony3dMoving(benchmark::State& bench) {
    auto state = default_state();
    state->selected_tab = HARMONY_TAB;
    bench::set_plain(*state, "harm3d", 1.0f);
    bench::set_plain(*state, "hmotion", 1.0f);
    bench::set_plain(*state, "hroom", 6.0f);
    for (int n = 1; n <= 7; ++n) bench::set_plain(*state, fmt::format("hon_{}", n), 1.0f);
    for (std::size_t k = 0; k < keld::VOICE_POSITION_COUNT; ++k)
        for (std::size_t c = 0; c < 3; ++c)
            state->shared->voice_positions[k][c].store(0.1f * static_cast<float>(k % 5) - 0.2f);
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewHarmony3dMoving)->Unit(benchmark::kMicrosecond);

// The ids count from 1, so the loop sets von_1 to von_4.
void BM_FullViewDoubler(benchmark::State& bench) {
    auto state = default_state();
    state->selected_tab = DOUBLER_TAB;
    bench::set_plain(*state, "droom", 2.0f);
    bench::set_plain(*state, "dbllcs", 3.0f);
    for (int n = 1; n <= 4; ++n) bench::set_plain(*state, fmt::format("von_{}", n), 1.0f);
    bench::run_full_view_frames(bench, *state);
}
// Times print in microseconds, so the 2 ms budget reads as 2000.
BENCHMARK(BM_FullViewDoubler)->Unit(benchmark::kMicrosecond);

}  // namespace
