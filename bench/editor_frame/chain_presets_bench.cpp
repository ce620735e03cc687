// The full view with the CHAIN PRESETS popup open over 50 chains of the user's own, each with
// four copies and 300 copy settings (about what a captured chain holds): the popup rebuilds the
// built-in list and reads and parses chain_presets.json on every frame it is open, and that
// read is counted. One headless frame as in editor_frame_bench; the budget is 2 ms of CPU.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "full_view_frames.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/builtin_chains.h"
#include "keld/presets/chain_preset_file.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

namespace {

void BM_ChainPresetsPopup50Mine(benchmark::State& bench) {
    const auto folder =
        std::filesystem::temp_directory_path() / fmt::format("keld_chain_presets_bench_{}", ::getpid());
    ::setenv("APPDATA", folder.c_str(), 1);
    const keld::ChainPreset ballad = keld::pro_chains().back();
    std::vector<keld::ChainPreset> mine;
    for (std::size_t i = 0; i < 50; ++i) {
        keld::ChainPreset c = ballad;
        c.name = fmt::format("My Chain {}", i);
        c.desc.clear();
        c.vals.clear();
        for (std::size_t v = 0; v < 300; ++v)
            c.vals.push_back({static_cast<std::uint8_t>(v % 4 == 3 ? 6 : 0), static_cast<std::uint8_t>(v % 2),
                              fmt::format("g_{}", v % 12 + 1), 0.25f * static_cast<float>(v)});
        mine.push_back(std::move(c));
    }
    if (!keld::save_chain_presets(mine)) bench.SkipWithError("the file could not be written");
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->chain_presets_open = true;
    bench::run_full_view_frames(bench, *state);
    bench.counters["file_kb"] =
        static_cast<double>(std::filesystem::file_size(keld::chain_presets_path())) / 1024.0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ChainPresetsPopup50Mine)->Unit(benchmark::kMicrosecond);

}  // namespace
