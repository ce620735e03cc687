// One frame of the visual panel under the section tabs, headless, with a full 1024-frame history
// and full visual rings: CLEANUP (RESTORE box and the CLEANUP card), EQ (two 2048-point spectra),
// DYNAMICS (its DYNAMICS page, and SMOOTH with 20 working regions), TONE (81 curve points, seven
// harmonic sums, 605 filter evaluations), FX and RACK (the before/after scope), DOUBLER (four
// voices), DELAY (six taps), REVERB (three layers of Forest, kind 5) and IMAGER (1024 output
// pairs). The budget is 2 ms of CPU each.
#include <benchmark/benchmark.h>

#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/param_change.h"
#include "keld/editor/visuals/visual_panel.h"
#include "support/panel_frames.h"

namespace {

constexpr keld::ControlRect PANEL{158, 600, 1018, 912};

// Every section on, every history column moving, noise in both rings, 20 SMOOTH regions cutting.
void fill(keld::EditorState& state) {
    for (const char* id : {"c_on", "eq_on", "d_on", "e_on", "sm_on", "c2_on", "mb_on", "f_on", "rk_on",
                           "dbl_on", "dly_on", "rev_on", "rb_on", "rc_on", "i_on", "pp"})
        if (const auto p = keld::find_param(state, id)) p->param->set_normalized(1.0f);
    for (const char* id : {"cho", "ens", "pha", "dist", "lofi", "dbl", "dly", "dlyduck", "tapmix", "dlyfb",
                           "rev", "shim", "revrev"})
        if (const auto p = keld::find_param(state, id)) p->param->set_normalized(0.5f);
    for (std::size_t n = 1; n <= 6; ++n)
        for (const char* base : {"rko", "von", "pon"})
            if (const auto p = keld::find_param(state, fmt::format("{}_{}", base, n)))
                p->param->set_normalized(1.0f);
    for (const char* id : {"revk", "rbk", "rck"})
        if (const auto p = keld::find_param(state, id)) p->param->set_plain(5.0f);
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
    for (std::size_t i = 0; i < keld::TAKE_OUTPUT_RING; ++i) {
        take.output_left[i].store(take.scope_before[i].load());
        take.output_right[i].store(take.scope_after[i].load());
    }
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
// CLEANUP (0), EQ (1), DYNAMICS (2) on its DYNAMICS and SMOOTH pages, TUNE (3), HARMONY (4),
// TONE (5), FX (6), RACK (7), DOUBLER (8), DELAY (9), REVERB (10), IMAGER (11).
BENCHMARK(BM_VisualPanel)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 3})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({5, 0})
    ->Args({6, 0})
    ->Args({7, 0})
    ->Args({8, 0})
    ->Args({9, 0})
    ->Args({10, 0})
    ->Args({11, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
