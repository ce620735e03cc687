// One frame of the PERFORM page with the EDIT PADS board open and its LOAD SET list showing the
// nine factory kits and 20 saved sets, headless: NewFrame, the page, Render. pad_sets.json is
// looked at every frame (and parsed only when it changed). HOME points at a fresh temporary
// folder while it runs. The budget is 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/fx_pads_panel.h"
#include "keld/editor/panels/perform_page.h"
#include "keld/editor/perform/pad_playing.h"
#include "keld/editor/perform/pad_sets.h"
#include "support/panel_frames.h"
#include "support/temporary_home.h"

namespace {

void BM_PadBoardFrame(benchmark::State& bench) {
    const bench::TemporaryHome home;
    auto state = bench::panel_editor_state();
    const std::vector<keld::PadConfig> pads = keld::current_pads(*state);
    for (int i = 0; i < 20; ++i) (void)keld::put_pad_set(fmt::format("Saved set {}", i + 1), pads);
    state->pad_edit_open = true;
    state->pad_board_popup = keld::LOAD_SET_POPUP;
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::perform_page(ui, setter, *state, keld::ControlRect{0, 277, 1240, 1600});
    });
}
BENCHMARK(BM_PadBoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
