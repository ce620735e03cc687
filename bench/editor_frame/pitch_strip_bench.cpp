// The pitch strip alone, headless, on its busiest frame: 300 frames of voiced pitch gliding
// over an octave (cleaned and ranged every frame) and 120 chat lines laid out and wrapped. Part
// of the full view's 2 ms budget.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <string>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/frame/pitch_strip.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

void BM_PitchStripBusy(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 954);
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state->font_scale, 1.0f);
    const keld::Ui ui{fonts};
    for (int i = 0; i < 120; ++i)
        state->assist_log.push_back(
            {i % 3 == 0, "Made it a little darker: the high shelf down 2 dB and the air band softer, line " +
                             std::to_string(i)});
    keld::SharedState& shared = *state->shared;
    shared.status_flags[1].store(1);
    shared.pitch_confidence.store(0.8f);
    int frame = 0;
    for (auto _ : bench) {
        const float note = 60.0f + 6.0f * std::sin(0.05f * static_cast<float>(frame++));
        shared.tuner_pitch.store(note + 0.2f);
        shared.tuner_second.store(std::round(note));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration);
        keld::pitch_view(ui, setter, *state, {14, 60, 1226, 216});
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_PitchStripBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
