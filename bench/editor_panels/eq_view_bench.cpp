// One frame of the EQ tab's body, headless: NewFrame, the view over a full-view section area
// with every band on, a sine in the voice ring and the resonance finder on, Render. What the GPU
// painter does afterwards is not counted.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <numbers>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/panels/eq_node_view.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

using NullHost = bench::NullEditorHost;

void BM_EqViewFrame(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    for (int i = 1; i <= 12; ++i)
        if (const auto on = keld::find_param(*state, "on_" + std::to_string(i)))
            on->param->set_normalized(1.0f);
    keld::TakeRecorder& take = *state->shared->take;
    for (std::size_t i = 0; i < take.eq_ring.size(); ++i)
        take.eq_ring[i].store(
            0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / 48000.0f));
    state->show_resonances = true;
    NullHost host;
    keld::EditorFonts fonts;
    keld::HostSetter setter{host, state->edit_log};
    const keld::Ui ui{fonts};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 954);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
        keld::eq_node_view(ui, setter, *state, {160, 300, 1080, 820});
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_EqViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
