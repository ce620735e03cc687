// A headless frame of the compact controls over a whole instance's parameters: NewFrame, a panel
// with 40 drag values, 12 faders, 12 pan bars, 30 buttons and 6 pickers (three arrow pickers,
// three index pickers), Render. The pointer rests on a drag value, so one control writes its
// hover texts each frame. What the GPU painter does afterwards is not counted.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/pickers.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/headless_ui.h"
#include "support/null_editor_host.h"

namespace {

using NullHost = bench::NullEditorHost;

std::vector<keld::ParamRef> of_kind(const keld::EditorState& state, fw::ParamKind kind, std::size_t n) {
    std::vector<keld::ParamRef> out;
    for (const auto& e : state.param_list.entries)
        if (e.ref.kind() == kind && out.size() < n) out.push_back(e.ref);
    return out;
}

void BM_CompactControlsFrame(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    NullHost host;
    keld::HostSetter setter{host, state->edit_log};
    const bench::HeadlessUi headless(state->font_scale, 1.0f);
    const keld::Ui& ui = headless.ui;
    const auto floats = of_kind(*state, fw::ParamKind::Float, 64);
    const auto ints = of_kind(*state, fw::ParamKind::Int, 3);
    const auto bools = of_kind(*state, fw::ParamKind::Bool, 10);
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) names.push_back(fmt::format("Item {}", i));
    constexpr keld::Rgba accent{80, 200, 255, 255};

    headless.io.MousePos = ImVec2(30, 20);
    for (auto _ : bench) {
        bench::begin_display_window("##panel", ImGuiWindowFlags_NoBringToFrontOnFocus);
        for (std::size_t i = 0; i < 40; ++i) {
            if (i % 10 != 0) ImGui::SameLine();
            keld::vertical_drag_value(ui, setter, *state, floats[i], 62, accent);
        }
        for (std::size_t i = 0; i < 12; ++i) {
            const float x = 20 + 50 * static_cast<float>(i);
            keld::vertical_fader(ui, setter, *state, floats[40 + i], {x, 160, x + 30, 300}, accent, "usage");
            keld::pan_width_drag(ui, setter, *state, floats[52 + i], {x, 310, x + 52, 330}, accent, true,
                                 static_cast<std::uint8_t>(i));
        }
        ImGui::SetCursorScreenPos(ImVec2(20, 350));
        for (std::size_t i = 0; i < 20; ++i) {
            const float x = 20 + 60 * static_cast<float>(i % 10), y = 350 + 30 * static_cast<float>(i / 10);
            keld::button_at(ui, {x, y, x + 56, y + 26}, "BUTTON", i % 3 == 0, accent);
        }
        ImGui::SetCursorScreenPos(ImVec2(20, 420));
        for (std::size_t i = 0; i < 10; ++i) {
            if (i != 0) ImGui::SameLine();
            keld::power_switch(ui, setter, *state, bools[i]);
        }
        ImGui::SetCursorScreenPos(ImVec2(20, 460));
        for (std::size_t i = 0; i < 3; ++i) {
            if (i != 0) ImGui::SameLine();
            keld::arrow_picker(ui, setter, *state, ints[i], "Choice", 80);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            const float x = 20 + 160 * static_cast<float>(i);
            keld::index_picker(ui, {x, 540, x + 150, 562}, names[i], names, i, accent);
        }
        bench::end_display_window();
    }
}
BENCHMARK(BM_CompactControlsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
