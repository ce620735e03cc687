// The CUSTOM COLORS page's per-frame costs while the user drags on the wheel: one wheel mesh
// (1,368 vertices, 2,592 triangles, every vertex colour converted; should stay under 0.2 ms)
// and one apply step (both theme fields, the process-wide theme and two settings.json rewrites).
// The user's folders point at a temporary folder while the benchmark runs.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/toolkit/color_wheel.h"
#include "keld/editor/toolkit/custom_colors_apply.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

using namespace keld;

void BM_ColorWheelMesh(benchmark::State& st) {
    ColorWheelMesh mesh;
    float value = 0.5f;
    for (auto _ : st) {
        color_wheel_mesh(mesh, 444.0f, 232.0f, 160.0f, value);
        benchmark::DoNotOptimize(mesh.vertices.data());
        value = value > 0.9f ? 0.1f : value + 0.01f;
    }
    st.counters["vertices"] = static_cast<double>(mesh.vertices.size());
    st.counters["triangles"] = static_cast<double>(mesh.indices.size() / 3);
}
BENCHMARK(BM_ColorWheelMesh)->Unit(benchmark::kMicrosecond);

void BM_CustomColorsApply(benchmark::State& st) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("custom_colors_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("APPDATA");
    {
        const auto state = new_editor_state(keld_params_default(true),
                                            shared_state_new(take_recorder_new(), build_pitch_histories()));
        state->custom_colors = custom_colors_from_palette();
        std::uint8_t shade = 0;
        for (auto _ : st) {
            state->custom_colors->base[0] = {shade, 20, 30};  // a drag moves the colour every frame
            apply_custom_colors(*state);
            ++shade;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    set_current_theme_index(0);
}
BENCHMARK(BM_CustomColorsApply)->Unit(benchmark::kMicrosecond);

}  // namespace
