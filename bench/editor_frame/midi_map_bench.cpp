// MIDI MAP open over the full view: one headless frame as in editor_frame_bench with 40 links
// (each mirrored once, then a still counter), and the overlay alone over 300 registered controls
// and 40 links in the browser. The budget of each is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include "full_view_frames.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/modulation/midi_map_panel.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/headless_ui.h"

namespace {

constexpr std::size_t LINKS = 40;
constexpr std::size_t CONTROLS = 300;

std::unique_ptr<keld::EditorState> state_with_links() {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->midi_map_on = true;
    for (std::size_t s = 0; s < LINKS; ++s)
        state->shared->midi_links.target[s * 3].store(static_cast<std::int32_t>(s * 7));
    state->shared->midi_links.learn_count.fetch_add(1);
    return state;
}

void BM_FullViewFrameWithMidiMap(benchmark::State& bench) {
    auto state = state_with_links();
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewFrameWithMidiMap)->Unit(benchmark::kMicrosecond);

void BM_MidiMapOverlay300Controls(benchmark::State& bench) {
    auto state = state_with_links();
    std::vector<keld::MidiMapTarget> controls;
    for (std::size_t i = 0; i < CONTROLS; ++i) {
        const float x = 20.0f + static_cast<float>(i % 20) * 60.0f,
                    y = 120.0f + static_cast<float>(i / 20) * 40.0f;
        controls.push_back({x, y, x + 50.0f, y + 34.0f, static_cast<std::uint32_t>(i * 2)});
    }
    const bench::HeadlessUi headless(state->font_scale, 0.9f);
    for (auto _ : bench) {
        headless.io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        state->midi_map_targets = controls;
        keld::midi_map_panel(headless.ui, *state, {0, 0, 1240, 954}, {});
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
}
BENCHMARK(BM_MidiMapOverlay300Controls)->Unit(benchmark::kMicrosecond);

}  // namespace
