#pragma once
// The headless frame loop of the full-view benchmarks: an ImGui context at the default size
// (1240 x 954 at scale 0.9) with the editor's fonts, then per iteration NewFrame, the guarded
// update (theme, style check, central panel, main frame), Render. What the GPU painter does
// afterwards is not counted.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/frame/editor_frame.h"
#include "support/headless_ui.h"
#include "support/null_editor_host.h"

namespace bench {

inline void run_full_view_frames(benchmark::State& bench, keld::EditorState& state) {
    NullEditorHost host;
    keld::HostSetter setter{host, state.edit_log};
    constexpr float SCALE = 0.9f;
    const HeadlessUi headless(state.font_scale, SCALE);
    headless.io.DisplayFramebufferScale = ImVec2(SCALE, SCALE);
    keld::editor_build(setter, state);
    // The full view, not a tour at start read from the user's folder.
    state.tour_checked = true;
    for (auto _ : bench) {
        headless.io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        benchmark::DoNotOptimize(keld::guarded_editor_update(headless.ui, setter, state, false));
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
}

}  // namespace bench
