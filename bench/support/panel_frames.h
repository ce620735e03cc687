#pragma once
// The headless frame loop of the panel benchmarks: an editor state on the default parameters, an
// ImGui context of 1240 x 954 points with the editor's fonts at scale 1, then per iteration
// NewFrame, one window over the whole display holding what the benchmark draws, Render. What the
// GPU painter does afterwards is not counted.

#include <memory>

#include <benchmark/benchmark.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/headless_ui.h"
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
    const HeadlessUi headless(state.font_scale, 1.0f);
    for (auto _ : bench) {
        begin_display_window();
        draw(headless.ui, setter);
        end_display_window();
    }
}

}  // namespace bench
