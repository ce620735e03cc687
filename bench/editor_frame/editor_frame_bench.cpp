// An empty editor frame, headless: NewFrame, the guarded update (theme, style check, central
// panel, main frame), Render. What the GPU painter does afterwards is not counted.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "framework/plugin.h"
#include "keld/editor/frame/editor_fonts.h"
#include "keld/editor/frame/editor_frame.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take_recorder.h"

namespace {

class NullHost final : public fw::EditorHost {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return false; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
    void begin_gesture(std::uint32_t) noexcept override {}
    void set_parameter(std::uint32_t, float) noexcept override {}
    void end_gesture(std::uint32_t) noexcept override {}
    bool request_resize(std::uint32_t, std::uint32_t) noexcept override { return false; }
    fw::TaskExecutor& tasks() noexcept override { std::abort(); }
};

void BM_EmptyEditorFrame(benchmark::State& bench) {
    auto state = keld::editor_state_new(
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
