// One frame of the PERFORM page, headless: NewFrame, the page, Render, in the editor's own
// fonts, with MORPH on, motion running (the dot moving every frame), a recorded path of 64
// points drawn and two of four scenes filled. What the GPU painter does afterwards is not
// counted. The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/panels/perform_page.h"
#include "keld/plugin/shared_state.h"
#include "support/panel_frames.h"
#include "support/set_plain.h"

namespace {

void BM_PerformPageFrame(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    bench::set_plain(*state, "mphon", 1.0f);
    bench::set_plain(*state, "mphmot", 6.0f);  // Your Path
    const keld::ParamSnapshot sound = keld::collect_scene_values(*state);
    *state->params->fields.scenes.write() = keld::SceneSet{sound, sound, std::nullopt, std::nullopt};
    std::vector<keld::MorphPoint> path;
    for (int i = 0; i < 64; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 64.0f;
        path.emplace_back(0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a));
    }
    *state->params->fields.morph_path.write() = path;

    std::size_t frame = 0;
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        const auto& [x, y] = path[frame++ % path.size()];
        state->shared->motion_pos[0].store(x);
        state->shared->motion_pos[1].store(y);
        // The PERFORM page under the tab bar in a 1240 x 954 window.
        keld::perform_page(ui, setter, *state, keld::ControlRect{0, 277, 1240, 920});
    });
}
BENCHMARK(BM_PerformPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
