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

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/rack_actions.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/null_editor_host.h"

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
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->selected_tab = static_cast<std::uint8_t>(bench.range(0));
    if (state->selected_tab == RACK_TAB) fill_rack(*state);
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 954);
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state->font_scale, 1.0f);
    const keld::Ui ui{fonts};
    keld::SharedState& shared = *state->shared;
    float t = 0.0f;
    for (auto _ : bench) {
        // Moving readings, so the plot's traces are never flat.
        t += 1.0f / 60.0f;
        shared.level_display.store(-40.0f + 20.0f * std::sin(3.0f * t));
        shared.gate_open.store(0.5f + 0.5f * std::sin(5.0f * t));
        shared.leveler_gain.store(6.0f * std::sin(t));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
        // The full view's section area in a 1240 x 954 window.
        keld::section_panel_frame(ui, setter, *state, {144, 326, 1032, 920});
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
// TUNE (3), CLEANUP (0), RACK (7) and DELAY (9).
BENCHMARK(BM_SectionFrame)->Arg(3)->Arg(0)->Arg(RACK_TAB)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
