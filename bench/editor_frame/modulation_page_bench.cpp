// The MODULATION page over the full frame, one headless frame as in editor_frame_bench: SOURCES
// PAGE 1 with every source moving and routed, and PRESETS with the factory list searched for
// "gate" beside 200 presets of the user's own (read once before timing, then only looked at for
// changes). The budget is 2 ms of CPU each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "full_view_frames.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/classic_mod_presets.h"
#include "keld/presets/mod_preset_cache.h"
#include "keld/presets/mod_preset_files.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

std::unique_ptr<keld::EditorState> modulation_state(std::uint8_t tab) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->modulation_open = true;
    state->modulation_view = tab;
    return state;
}

void BM_ModulationSourcesPage1Live(benchmark::State& bench) {
    auto state = modulation_state(keld::MOD_TAB_SOURCES);
    *keld::instance_fields(*state).mod_cfg.write() = keld::classic_mod_preset_by_name("Beat-Pumped Space");
    for (std::size_t s = 0; s < keld::MOD_SOURCE_COUNT; ++s)
        state->shared->mod_source_values[s].store(0.3f + 0.01f * static_cast<float>(s));
    for (std::size_t i = 0; i < keld::LFO_COUNT; ++i) state->shared->lfo_phases[i].store(0.37f);
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_ModulationSourcesPage1Live)->Unit(benchmark::kMicrosecond);

void BM_ModulationPresetsSearch200Mine(benchmark::State& bench) {
    const auto folder =
        std::filesystem::temp_directory_path() / fmt::format("keld_modulation_page_bench_{}", ::getpid());
    ::setenv("APPDATA", folder.c_str(), 1);
    const auto& factory = keld::classic_mod_presets();
    std::vector<keld::ModPreset> mine;
    for (std::size_t i = 0; i < 200; ++i) {
        keld::ModPreset p = factory[1 + i % (factory.size() - 1)];
        p.name = fmt::format("{} {}", p.name, i);
        mine.push_back(std::move(p));
    }
    if (!keld::save_user_mod_presets(mine)) bench.SkipWithError("the file could not be written");
    auto state = modulation_state(keld::MOD_TAB_PRESETS);
    state->mod_preset_search = "gate";
    // Read once before timing, when the file's stamp has settled: the frames only look at it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keld::refresh_mod_preset_files(state->mod_preset_files);
    bench::run_full_view_frames(bench, *state);
    bench.counters["shown_mine"] = static_cast<double>(state->mod_preset_files.presets.items.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ModulationPresetsSearch200Mine)->Unit(benchmark::kMicrosecond);

}  // namespace
