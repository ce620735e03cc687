// One frame of the PRESETS page, headless (NewFrame, the page, Render, in the editor's own fonts):
// the 690 factory presets, 300 user presets and a search typed, the tags read from the cache. What
// the GPU painter does afterwards is not counted. The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/presets/presets_page.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/headless_ui.h"
#include "support/null_editor_host.h"

namespace {

void BM_PresetsPageFrame(benchmark::State& bench, std::string_view search) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->presets_open = true;
    state->preset_search = std::string(search);
    for (int i = 0; i < 300; ++i) {
        keld::UserPreset preset{.name = fmt::format("My Take {:03}", i)};
        for (const keld::EditorParam& e : state->param_list.entries)
            if (!e.id.starts_with('x')) preset.values[e.id] = e.ref.param->unmodulated_plain();
        state->user_presets.push_back(std::move(preset));
        state->favorites.push_back(state->user_presets.back().name);
    }
    ++state->user_presets_changes;
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    const bench::HeadlessUi headless(state->font_scale, 1.0f);
    const auto frame = [&] {
        bench::begin_display_window();
        // The middle area of a 1240 x 954 window.
        keld::presets_panel(headless.ui, setter, *state, keld::ControlRect{144, 326, 1032, 920});
        bench::end_display_window();
    };
    frame();  // the tag cache is built once, outside the timing
    for (auto _ : bench) frame();
}
BENCHMARK_CAPTURE(BM_PresetsPageFrame, search_a, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PresetsPageFrame, nothing_typed, "")->Unit(benchmark::kMicrosecond);

}  // namespace
