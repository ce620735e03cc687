#pragma once
// The headless frame loop of the full-view benchmarks: an ImGui context at the default size
// (1240 x 954 at scale 0.9) with the editor's fonts, then per iteration NewFrame, the guarded
// update (theme, style check, central panel, main frame), Render. What the GPU painter does
// afterwards is not counted.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/core/editor_fonts.h"
#include "keld/editor/frame/editor_frame.h"
#include "support/null_editor_host.h"

namespace bench {

inline void run_full_view_frames(benchmark::State& bench, keld::EditorState& state) {
    NullEditorHost host;
    keld::HostSetter setter{host, state.edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    constexpr float SCALE = 0.9f;
    io.DisplaySize = ImVec2(1240, 954);
    io.DisplayFramebufferScale = ImVec2(SCALE, SCALE);
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state.font_scale, SCALE);
    const keld::Ui ui{fonts};
    keld::editor_build(setter, state);
    // The full view, not a tour at start read from the user's folder.
    state.tour_checked = true;
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        benchmark::DoNotOptimize(keld::guarded_editor_update(ui, setter, state, false));
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}

}  // namespace bench
