// The full view with every section copy there is (7 sections x 4 copies): 42 tabs, so the tab
// bar scrolls. One headless frame as in editor_frame_bench, at the default size; the budget for
// the ImGui side is 2.5 ms of CPU.
#include <benchmark/benchmark.h>

#include "full_view_frames.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/editor/frame/tab_bar_layout.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"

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
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_FullViewFrameWith28Copies)->Unit(benchmark::kMicrosecond);

}  // namespace
