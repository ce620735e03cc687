// One frame of the PRESETS page's Packs tab with 200 pack files in the packs folder, headless:
// the folder is listed and every file's row drawn each frame, as the tab does. HOME points at a
// fresh temporary folder while it runs. The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <fstream>

#include <fmt/format.h>

#include "keld/editor/presets/presets_page.h"
#include "keld/presets/preset_pack.h"
#include "keld/presets/preset_page_rows.h"
#include "keld/presets/user_files.h"
#include "support/panel_frames.h"
#include "support/temporary_home.h"

namespace {

void BM_PacksTabFrame(benchmark::State& bench) {
    const bench::TemporaryHome home;
    std::filesystem::create_directories(keld::packs_dir());
    keld::Pack pack;
    pack.presets = {{"Preset", {{"thr", -20.0f}}}};
    for (int i = 0; i < 200; ++i) {
        pack.name = fmt::format("Studio Pack {:03}", i);
        std::ofstream(keld::pack_path(pack.name)) << keld::pack_text(pack);
    }
    auto state = bench::panel_editor_state();
    state->presets_open = true;
    state->presets_tab = keld::PRESET_TAB_COUNT - 1;
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        // The middle area of a 1240 x 954 window.
        keld::presets_panel(ui, setter, *state, keld::ControlRect{144, 326, 1032, 920});
    });
}
BENCHMARK(BM_PacksTabFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
