// One frame of the KELD ARP tab (the section frame with the arp panel, 32 steps shown, the arp
// playing with three notes) and one of the QUICK view, headless: NewFrame, the body, Render, in
// the editor's own fonts. What the GPU painter does afterwards is not counted. The budget is
// 2 ms of CPU for each.
#include <benchmark/benchmark.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/panels/quick_view.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "keld/plugin/shared_state.h"
#include "support/panel_frames.h"
#include "support/set_plain.h"

namespace {

constexpr std::uint8_t ARP_TAB = 12;

// The full view's section area in a 1240 x 954 window, the arp's step moving on every frame.
constexpr keld::ControlRect SECTION_AREA{144, 326, 1032, 920};

template <class Body>
void run_frames(benchmark::State& bench, keld::EditorState& state, Body&& body) {
    std::int64_t step = 0;
    bench::run_panel_frames(bench, state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        state.shared->arp_step.store(step++);
        body(ui, setter, SECTION_AREA);
    });
}

void BM_ArpPanelFrame(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->selected_tab = ARP_TAB;
    bench::set_plain(*state, "arp_on", 1.0f);
    bench::set_plain(*state, "arpfree", 1.0f);
    bench::set_plain(*state, "arpsn", 32.0f);
    keld::SharedState& shared = *state->shared;
    shared.arp_note_count.store(3);
    for (std::size_t i = 0; i < 3; ++i) shared.arp_notes[i].store(60.0f + 4.0f * static_cast<float>(i));
    shared.arp_levels[0].store(0.7f);
    shared.arp_levels[1].store(1.0f);
    shared.arp_levels[2].store(0.2f);
    run_frames(bench, *state,
               [&](const keld::Ui& ui, keld::HostSetter& setter, const keld::ControlRect& area) {
                   keld::section_panel_frame(ui, setter, *state, area);
               });
}
BENCHMARK(BM_ArpPanelFrame)->Unit(benchmark::kMicrosecond);

void BM_QuickViewFrame(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->quick_view = true;
    run_frames(bench, *state,
               [&](const keld::Ui& ui, keld::HostSetter& setter, const keld::ControlRect& area) {
                   keld::quick_view(ui, setter, *state, area);
               });
}
BENCHMARK(BM_QuickViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
