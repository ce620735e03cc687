// An empty editor frame, headless: NewFrame, the guarded update (theme, style check, central
// panel, main frame), Render. What the GPU painter does afterwards is not counted.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/frame/editor_fonts.h"
#include "keld/editor/frame/editor_frame.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

using NullHost = bench::NullEditorHost;

void BM_EmptyEditorFrame(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    NullHost host;
    keld::HostSetter setter{host, state->edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    constexpr float SCALE = 0.9f;
    io.DisplaySize = ImVec2(1240, 954);
    io.DisplayFramebufferScale = ImVec2(SCALE, SCALE);
    (void)keld::editor_fonts_build(*io.Fonts, state->font_scale, SCALE);
    keld::editor_build(setter, *state);
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        benchmark::DoNotOptimize(keld::guarded_editor_update(setter, *state, false));
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_EmptyEditorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
