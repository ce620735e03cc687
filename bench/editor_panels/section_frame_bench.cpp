// One frame of the section frame, headless: NewFrame, the header and body of the TUNE tab (key
// and scale, seven knobs, the NOTE MAP keyboard) or of the CLEANUP tab (ten knobs, De-Hum,
// LEARN NOISE and the activity plot with a full 240-frame history), of the RACK tab (six effects,
// the effect picker open on the Granular slot) or of the DELAY tab (both strips, the six-lane
// timeline and the tap values), in the editor's own fonts, Render. What the GPU painter does
// afterwards is not counted. The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <array>
#include <cmath>

#include "keld/editor/core/param_change.h"
#include "keld/editor/core/rack_actions.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "support/panel_frames.h"

namespace {

constexpr std::uint8_t RACK_TAB = 7;

// Six effects, Granular in slot 2 with the picker open on it.
void fill_rack(keld::EditorState& state) {
    constexpr std::array<float, 6> KINDS{1, 31, 23, 15, 27, 8};
    for (std::size_t s = 0; s < KINDS.size(); ++s)
        if (const auto kind = keld::find_param(state, keld::rack_slot_id("rkk", s)))
            kind->param->set_normalized(static_cast<float>(kind->param->plain_to_normalized(KINDS[s])));
    state.rack_picker_open = true;
    state.rack_picker_slot = 1;
}

void BM_SectionFrame(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->selected_tab = static_cast<std::uint8_t>(bench.range(0));
    if (state->selected_tab == RACK_TAB) fill_rack(*state);
    keld::SharedState& shared = *state->shared;
    float t = 0.0f;
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        // Moving readings, so the plot's traces are never flat.
        t += 1.0f / 60.0f;
        shared.level_display.store(-40.0f + 20.0f * std::sin(3.0f * t));
        shared.gate_open.store(0.5f + 0.5f * std::sin(5.0f * t));
        shared.leveler_gain.store(6.0f * std::sin(t));
        // The full view's section area in a 1240 x 954 window.
        keld::section_panel_frame(ui, setter, *state, {144, 326, 1032, 920});
    });
}
// TUNE (3), CLEANUP (0), RACK (7) and DELAY (9).
BENCHMARK(BM_SectionFrame)->Arg(3)->Arg(0)->Arg(RACK_TAB)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
