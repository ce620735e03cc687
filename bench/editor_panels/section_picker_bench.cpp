// The section preset picker of RACK, headless (NewFrame, the picker, Render, in the editor's own
// fonts): one frame with the popup open over ALL (the factory table's 1,120 RACK items), and one
// factory apply (an undo step and a gesture for every RACK parameter). What the GPU painter does
// afterwards is not counted. Budgets: 2 ms of CPU for the frame, 5 ms for the apply.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/presets/section_preset_actions.h"
#include "keld/editor/presets/section_preset_picker.h"
#include "keld/presets/section_preset_table.h"
#include "support/headless_ui.h"
#include "support/null_editor_host.h"
#include "support/panel_frames.h"

namespace {

void BM_RackPickerPopupFrame(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    const bench::HeadlessUi headless(state->font_scale, 1.0f);
    // The picker where the RACK header puts it in a 1240-wide window.
    constexpr keld::ControlRect PICKER{780, 226, 976, 252};
    const auto frame = [&](float x, float y, bool down) {
        headless.io.MousePos = ImVec2(x, y);
        headless.io.MouseDown[0] = down;
        bench::begin_display_window("##central", ImGuiWindowFlags_NoBringToFrontOnFocus);
        keld::section_preset_picker(headless.ui, setter, *state, PICKER, "RACK");
        bench::end_display_window();
    };
    frame(-1, -1, false);
    frame(878, 239, true);  // a click on the main button opens the popup
    frame(878, 239, false);
    frame(600, 400, false);
    if (const ImGuiWindow* popup = ImGui::FindWindowByName("##secpresets");
        popup == nullptr || !popup->WasActive) {
        bench.SkipWithError("the popup did not open");
        return;
    }
    for (auto _ : bench) frame(600, 400, false);  // the pointer over the grid
}
BENCHMARK(BM_RackPickerPopupFrame)->Unit(benchmark::kMicrosecond);

void BM_RackFactoryApply(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    const keld::SectionPresetItem* largest = nullptr;
    for (const keld::SectionPresetGroup& g : keld::factory_section_presets("RACK"))
        for (const keld::SectionPresetItem& item : g.items)
            if (largest == nullptr || item.pairs.size() > largest->pairs.size()) largest = &item;
    if (largest == nullptr) {
        bench.SkipWithError("no RACK section presets");
        return;
    }
    for (auto _ : bench) {
        ++state->frame_count;  // one undo step per frame
        keld::apply_factory_section_preset(setter, *state, "RACK", largest->name, largest->pairs, 1);
    }
}
BENCHMARK(BM_RackFactoryApply)->Unit(benchmark::kMicrosecond);

}  // namespace
