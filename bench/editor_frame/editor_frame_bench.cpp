// One editor frame at the default size (1240 x 954 at scale 0.9) showing the full view at the
// defaults, headless: NewFrame, the guarded update (theme, style check, central panel, main
// frame with header, middle area and footer), Render. What the GPU painter does afterwards is
// not counted. The frame's budget is 2 ms of CPU.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/frame/editor_fonts.h"
#include "keld/editor/frame/editor_frame.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

using NullHost = bench::NullEditorHost;

void BM_FullViewFrame(benchmark::State& bench) {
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
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state->font_scale, SCALE);
    const keld::Ui ui{fonts};
    keld::editor_build(setter, *state);
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        benchmark::DoNotOptimize(keld::guarded_editor_update(ui, setter, *state, false));
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_FullViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
