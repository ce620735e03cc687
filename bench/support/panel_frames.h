#pragma once
// The headless frame loop of the panel benchmarks: an editor state on the default parameters, an
// ImGui context of 1240 x 954 points with the editor's fonts at scale 1, then per iteration
// NewFrame, one window over the whole display holding what the benchmark draws, Render. What the
// GPU painter does afterwards is not counted.

#include <memory>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/null_editor_host.h"

namespace bench {

// A new editor state on the default parameter set and a fresh shared state.
inline std::unique_ptr<keld::EditorState> panel_editor_state() {
    return keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
}

// Times `draw(ui, setter)` inside one full-display window per iteration.
template <typename Draw>
void run_panel_frames(benchmark::State& bench, keld::EditorState& state, Draw&& draw) {
    NullEditorHost host;
    keld::HostSetter setter{host, state.edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 954);
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state.font_scale, 1.0f);
    const keld::Ui ui{fonts};
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
        draw(ui, setter);
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}

}  // namespace bench
