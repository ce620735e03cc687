// The frame's panels, headless in the editor's own fonts: one frame of the header's A / B strip,
// INPUT, OUTPUT and the VOCAL BUS chip with its popup open (a budget of 1 ms of CPU), and one
// A / B switch over every parameter, each switch writing every value that differs between the two
// slots (a budget of 5 ms).
#include <benchmark/benchmark.h>

#include "keld/editor/core/ab_slots.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/ab_compare_panel.h"
#include "keld/editor/panels/input_panel.h"
#include "keld/editor/panels/output_panel.h"
#include "keld/editor/panels/vocal_bus.h"
#include "keld/plugin/shared_state.h"
#include "support/null_editor_host.h"
#include "support/panel_frames.h"

namespace {

void BM_FramePanels(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    keld::SharedState& shared = *state->shared;
    shared.input_peaks[0].store(0.3f);
    shared.output_peaks[1].store(0.6f);
    shared.limiter_gr.store(3.0f);
    if (const auto role = state->param_list.find("busrole")) role->param->set_normalized(1.0f);
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        // Open, as after a click on the chip.
        keld::toolkit_memory().SetBool(
            keld::combine_id(keld::combine_id(keld::area_id(), "vocal-bus"), "popup"), true);
        keld::ab_compare_panel(ui, setter, *state, {682, 25, 848, 63});
        keld::input_panel(ui, setter, *state, {14, 86, 132, 920});
        keld::output_panel(ui, setter, *state, {1044, 86, 1226, 920});
        keld::vocal_bus_menu(ui, setter, *state, {334, 104, 400, 120});
    });
}
BENCHMARK(BM_FramePanels)->Unit(benchmark::kMicrosecond);

// Slot B holds every parameter at another value than slot A, so every switch writes them all.
void BM_AbSwitchEveryParameter(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    keld::switch_ab_slot(*state, setter, keld::AB_SLOT_B);
    for (const keld::EditorParam& p : state->param_list.entries)
        if (p.id != "scene" && p.id != "byp")
            p.ref.param->set_normalized(p.ref.param->unmodulated_normalized() > 0.5f ? 0.0f : 1.0f);
    std::uint64_t target = keld::AB_SLOT_A;
    for (auto _ : bench) {
        ++state->frame_count;
        keld::switch_ab_slot(*state, setter, target);
        target = target == keld::AB_SLOT_A ? keld::AB_SLOT_B : keld::AB_SLOT_A;
    }
}
BENCHMARK(BM_AbSwitchEveryParameter)->Unit(benchmark::kMicrosecond);

}  // namespace
