// One frame of the MIC MODELER window with both columns searching "a" (80 rows each, the rest
// counted), headless: NewFrame, the window, Render, in the editor's own fonts; and one rebuild
// of the plotted curve (a fresh model designed for the settings, read at 121 frequencies). The
// budgets are 2 ms of CPU a frame and 1 ms a rebuild.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/assistant/mic_plot.h"
#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/panels/mic_modeler_window.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

void BM_MicModelerFrame(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->mic_modeler_open = true;
    state->mic_search = {"a", "a"};
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 954);
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state->font_scale, 1.0f);
    const keld::Ui ui{fonts};
    const keld::ControlRect screen{0, 0, 1240, 954}, input{14, 70, 132, 920};
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
        keld::open_mic_modeler(ui, setter, *state, input, screen);
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_MicModelerFrame)->Unit(benchmark::kMicrosecond);

void BM_MicCurveRebuild(benchmark::State& bench) {
    keld::MicCurveCache cache;
    const keld::MicChoice from{.type = 0, .db = 1, .sw = 1}, to{.type = 2};
    float morph = 50.0f;
    for (auto _ : bench) {
        morph = morph == 50.0f ? 60.0f : 50.0f;  // a new key every time: always a rebuild
        benchmark::DoNotOptimize(keld::mic_curve_update(cache, from, to, morph, 8.0f));
    }
}
BENCHMARK(BM_MicCurveRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
