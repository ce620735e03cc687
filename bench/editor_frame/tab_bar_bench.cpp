// The full view with every section copy there is (7 sections x 4 copies): 42 tabs, so the tab
// bar scrolls. One headless frame as in editor_frame_bench, at the default size; the budget for
// the ImGui side is 2.5 ms of CPU.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "keld/editor/frame/editor_fonts.h"
#include "keld/editor/frame/editor_frame.h"
#include "keld/editor/frame/tab_bar_layout.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

void BM_FullViewFrameWith28Copies(benchmark::State& bench) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    {
        auto copies = state->params->fields.section_copies.write();
        auto at = state->params->fields.section_copies_at.write();
        for (std::uint8_t slot = 0; slot < keld::COPY_COUNT; ++slot)
            for (std::uint8_t section = 0; section < keld::COPY_SLOTS; ++section) {
                copies->emplace_back(section, slot);
                at->emplace_back(section, slot, slot == 0 ? keld::ANCHOR_END : section);
            }
    }
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    constexpr float SCALE = 0.9f;
    io.DisplaySize = ImVec2(1240, 954);
    io.DisplayFramebufferScale = ImVec2(SCALE, SCALE);
    const keld::EditorFonts fonts = keld::editor_fonts_build(*io.Fonts, state->font_scale, SCALE);
    const keld::Ui ui{fonts};
    keld::editor_build(setter, *state);
    for (auto _ : bench) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        benchmark::DoNotOptimize(keld::guarded_editor_update(ui, setter, *state, false));
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_FullViewFrameWith28Copies)->Unit(benchmark::kMicrosecond);

}  // namespace
