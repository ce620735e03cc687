// ZT TARN's page, headless, with its real fonts: a frame with the whole table listed, a frame
// searching the table, and a frame that refits the graph's curve (the model changes every frame).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <atomic>
#include <memory>

#include "support/null_editor_host.h"
#include "tarn/editor/tarn_fonts.h"
#include "tarn/editor/tarn_page.h"

namespace {

using namespace tarn;

enum class Load { AllRows, Search, Refit };

void run_page(benchmark::State& bench, Load load) {
    TarnEditorState state;
    state.params = std::make_shared<TarnParams>();
    state.preamp_cell = std::make_shared<std::atomic<float>>(-3.0f);
    state.playing_cell = std::make_shared<std::atomic<bool>>(true);
    if (load == Load::Search) state.search_text = "sennheiser hd";
    bench::NullEditorHost host;
    TarnSetter setter{host};
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(760, 520);
    const TarnFonts fonts = tarn_fonts_build(*io.Fonts, 1.0f);
    std::int32_t model = 1;
    for (auto _ : bench) {
        if (load == Load::Refit) model = model % static_cast<std::int32_t>(HEADPHONE_COUNT) + 1;
        state.params->hp.set_plain(static_cast<float>(model));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        tarn_editor_update(fonts, setter, state);
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImGui::DestroyContext(context);
}

void BM_TarnPageAllRows(benchmark::State& bench) {
    run_page(bench, Load::AllRows);
}
void BM_TarnPageSearch(benchmark::State& bench) {
    run_page(bench, Load::Search);
}
void BM_TarnPageRefit(benchmark::State& bench) {
    run_page(bench, Load::Refit);
}
BENCHMARK(BM_TarnPageAllRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarnPageSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarnPageRefit)->Unit(benchmark::kMicrosecond);

}  // namespace
