// The editor toolkit's per-frame and per-click costs: 200 fitted captions in one frame at text
// size 1.2 (the worst case: every candidate factor is tried), and one undo step and one undo jump
// over every parameter of an instance with its section copies. Each should stay well under 1 ms.

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/param_list_host.h"

namespace {

using namespace keld;

void BM_FitCaptions200(benchmark::State& st) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1240, 954);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    const EditorFonts fonts;
    const EditorTextMeasure measure(fonts);
    // A grid of captions close enough that neighbours collide when enlarged.
    std::vector<std::string> captions;
    for (int i = 0; i < 200; ++i) captions.push_back(fmt::format("Caption {}", i));
    const FitPainter painter{};
    FitRegistry registry;
    fit_registry_use(&registry);
    for (auto _ : st) {
        fit_registry_begin_frame(registry, 1.2f);
        for (int i = 0; i < 200; ++i) {
            const auto x = static_cast<float>(60 + (i % 20) * 58);
            const auto y = static_cast<float>(20 + (i / 20) * 14);
            const FitFont font =
                fit_text_layout(captions[static_cast<std::size_t>(i)], {FontFamily::Proportional, 12.0f}, x,
                                y, {1, 1}, painter, measure);
            benchmark::DoNotOptimize(font);
        }
    }
    fit_registry_use(nullptr);
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_FitCaptions200)->Unit(benchmark::kMicrosecond);

std::unique_ptr<EditorState> instance_editor() {
    return new_editor_state(keld_params_default(false),
                            shared_state_new(take_recorder_new(), build_pitch_histories()));
}

// One undo step per frame, each after a change, over all 2179 parameters.
void BM_PushUndoStep(benchmark::State& st) {
    auto state = instance_editor();
    bench::ParamListHost host(state->param_list);
    HostSetter setter(host, state->edit_log);
    const ParamRef fb = *state->param_list.find("dlyfb");
    float v = 0.0f;
    for (auto _ : st) {
        ++state->frame_count;
        push_undo_step(*state);
        st.PauseTiming();
        v = v > 0.9f ? 0.0f : v + 0.01f;
        set_param_normalized(setter, fb, v);
        st.ResumeTiming();
    }
    st.counters["params"] = static_cast<double>(state->param_list.size());
}
BENCHMARK(BM_PushUndoStep)->Unit(benchmark::kMicrosecond);

// A jump between two steps of a full history: every parameter is sent as a gesture.
void BM_UndoRedo(benchmark::State& st) {
    auto state = instance_editor();
    bench::ParamListHost host(state->param_list);
    HostSetter setter(host, state->edit_log);
    const ParamRef fb = *state->param_list.find("dlyfb");
    for (int i = 0; i < 50; ++i) {
        ++state->frame_count;
        push_undo_step(*state);
        set_param_normalized(setter, fb, static_cast<float>(i) / 50.0f);
    }
    std::size_t target = 10;
    for (auto _ : st) {
        undo_redo(*state, setter, target);
        target = target == 10 ? 20 : 10;
    }
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

}  // namespace
