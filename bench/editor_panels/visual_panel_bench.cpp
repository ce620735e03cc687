// One frame of the visual panel under the section tabs, headless, with a full 1024-frame history
// and full visual rings: CLEANUP (RESTORE box and the CLEANUP card), EQ (two 2048-point spectra),
// DYNAMICS (its DYNAMICS page, and SMOOTH with 20 working regions) and TONE (81 curve points, seven
// harmonic sums, 605 filter evaluations). The budget is 2 ms of CPU each.
#include <benchmark/benchmark.h>

#include <cmath>

#include "keld/editor/core/param_change.h"
#include "keld/editor/visuals/visual_panel.h"
#include "support/panel_frames.h"

namespace {

constexpr keld::ControlRect PANEL{158, 600, 1018, 912};

// Every section on, every history column moving, noise in both rings, 20 SMOOTH regions cutting.
void fill(keld::EditorState& state) {
    for (const char* id : {"c_on", "eq_on", "d_on", "e_on", "sm_on", "c2_on", "mb_on"})
        if (const auto p = keld::find_param(state, id)) p->param->set_normalized(1.0f);
    if (const auto p = keld::find_param(state, "drive")) p->param->set_normalized(0.6f);
    keld::TakeRecorder& take = *state.shared->take;
    for (std::size_t f = 0; f < keld::HISTORY_FRAMES; ++f)
        for (std::size_t c = 0; c < keld::HISTORY_FRAME_VALUES; ++c)
            take.history[f * keld::HISTORY_FRAME_VALUES + c].store(
                0.5f + 0.45f * std::sin(0.05f * static_cast<float>(f) + static_cast<float>(c)));
    take.history_frames.store(4 * keld::HISTORY_FRAMES);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < keld::TAKE_SCOPE_RING; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        take.scope_before[i].store(v);
        take.scope_after[i].store(0.7f * v);
    }
    take.scope_ring_pos.store(keld::TAKE_SCOPE_RING);
    for (std::size_t r = 0; r < keld::SMOOTH_REGION_COUNT; ++r) {
        state.shared->smooth_centres[r].store(100.0f * static_cast<float>(r + 1));
        state.shared->smooth_cuts[r].store(3.0f);
    }
}

void BM_VisualPanel(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    fill(*state);
    state->selected_tab = static_cast<std::uint8_t>(bench.range(0));
    state->dynamics_page = static_cast<std::uint8_t>(bench.range(1));
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::visual_panel(ui, setter, *state, PANEL);
    });
}
// CLEANUP (0), EQ (1), DYNAMICS (2) on its DYNAMICS and SMOOTH pages, TONE (5).
BENCHMARK(BM_VisualPanel)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 3})
    ->Args({5, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
