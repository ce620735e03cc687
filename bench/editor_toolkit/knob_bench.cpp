// One editor frame of 48 knobs, headless (Dear ImGui builds the draw lists, nothing is shown):
// six rows of eight at scale 0.86: 40 float parameters and 8 time parameters, four of them
// following the tempo, one knob hovered, with the editor's own fonts and the text size at 1.1 so
// every caption is fitted. Should stay under 1 ms of CPU.
// The same frame with modulation: 12 of the knobs with three routes each (one of them with a
// curve), so each draws its rings, now dot and handle, and a knob's menu open with its MODULATE
// WITH picker over them. Should stay under 2 ms of CPU.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <memory>
#include <vector>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/text_fit.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/modulation/modulate_with_menu.h"
#include "keld/editor/toolkit/knob.h"
#include "keld/editor/toolkit/time_sync.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/headless_ui.h"
#include "support/param_list_host.h"

namespace {

using namespace keld;

// Routes from LFO 1, Env and Random to every fourth of the first 48 knobs; the Env route of the
// first has a curve.
void modulate_knobs(EditorState& state, const std::vector<ParamRef>& params) {
    auto config = instance_fields(state).mod_cfg.write();
    for (std::size_t i = 0; i < params.size(); i += 4) {
        const std::string& id = state.param_list.entries[params[i].index].id;
        for (const std::uint8_t src : {0, 4, 8}) config->routes.push_back({id, src, 0.3f, {}});
    }
    config->routes[1].curve = {{0, 0, 0}, {0.5f, 1, 0.3f}, {1, 0.2f, 0}};
    state.context_menu_request = ContextMenuRequest{params[0].index, 600, 300, 0, true};
}

void knob_frames(benchmark::State& st, bool modulated) {
    auto state = new_editor_state(keld_params_default(false),
                                  shared_state_new(take_recorder_new(), build_pitch_histories()));
    bench::ParamListHost host(state->param_list);
    HostSetter setter(host, state->edit_log);
    const bench::HeadlessUi headless(1.1f, 1.0f);
    const Ui& ui = headless.ui;
    ImGuiIO& io = headless.io;
    std::vector<ParamRef> params;
    for (const EditorParam& e : state->param_list.entries) {
        if (params.size() == 40) break;
        if (e.ref.kind() == fw::ParamKind::Float) params.push_back(e.ref);
    }
    for (std::size_t row = 11; row < 19; ++row) {
        params.push_back(*state->param_list.find(TIME_SYNC_PARAMS[row].id));
        if (row % 2 == 0) set_time_sync(*state, row, static_cast<std::int32_t>(row));
    }
    if (modulated) modulate_knobs(*state, params);
    FitRegistry registry;
    fit_registry_use(&registry);
    constexpr Rgba accent{90, 200, 255, 255};
    for (auto _ : st) {
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(120, 60);
        ImGui::NewFrame();
        fit_registry_begin_frame(registry, 1.1f);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (i % 8 != 0) ImGui::SameLine();
            const std::string name = params[i].param->name();
            knob(ui, setter, *state, params[i], name, accent, 0.86f);
        }
        if (modulated) modulate_with_menu(ui, setter, *state, {0, 0, io.DisplaySize.x, io.DisplaySize.y});
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    fit_registry_use(nullptr);
}
void BM_KnobFrame48(benchmark::State& st) {
    knob_frames(st, false);
}
BENCHMARK(BM_KnobFrame48)->Unit(benchmark::kMicrosecond);

void BM_KnobFrame48With12ModulatedAndTheMenu(benchmark::State& st) {
    knob_frames(st, true);
}
BENCHMARK(BM_KnobFrame48With12ModulatedAndTheMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
