// The PITCH EDIT tab on a dense take, headless: the section frame with the pitch editor, 256 beats
// in view (4,096 steps, a new note every half beat with vibrato, edits, gains, cuts, word effects
// and a timing shift on every other note) and the TIMING menu open; NewFrame, the body, Render,
// in the editor's own fonts. The budget is 2 ms of CPU. Also the frame with a recorded take and the
// TAKE strip's OUT menu open (same budget), and one undo snapshot of a full grid
// (every one of the 65,536 steps edited).
#include <benchmark/benchmark.h>

#include <cmath>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take/take_recorder.h"
#include "support/panel_frames.h"

namespace {

constexpr std::uint8_t PITCH_EDIT_TAB = 13;

// A note every 8 steps (the last of each silent), a tone apart, over `steps` steps.
void sing_dense(keld::EditorState& state, std::size_t steps) {
    keld::PitchEditBuffers& cells = state.shared->take->cells;
    std::vector<keld::StepValue> shifts;
    for (std::size_t s = 0; s < steps; ++s) {
        const std::size_t note = s / 8;
        const bool gap = s % 8 == 7;
        const float pitch = 55.0f + static_cast<float>(note % 12) + 0.3f * std::sin(static_cast<float>(s));
        cells.captured[s].store(gap ? 0.0f : pitch);
        cells.edit[s].store(note % 2 == 0 ? 0.5f : NAN);
        cells.gain[s].store(note % 3 == 0 ? -3.0f : NAN);
        cells.word_fx[s].store(note % 5 == 0 ? 0x81 : 0);
        if (s % 8 == 0 && note % 2 == 1) shifts.emplace_back(static_cast<std::uint32_t>(s), 0.02f);
    }
    *state.params->fields.pitch_shifts.write() = shifts;
}

void BM_PitchEditDenseFrameWithTimingMenu(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->selected_tab = PITCH_EDIT_TAB;
    state->pitch_edit.view.width = 256.0f;
    state->pitch_edit.timing_open = true;
    sing_dense(*state, 4096);
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        // The full view's section area in a 1240 x 954 window.
        keld::section_panel_frame(ui, setter, *state, keld::ControlRect{144, 326, 1032, 920});
    });
}
BENCHMARK(BM_PitchEditDenseFrameWithTimingMenu)->Unit(benchmark::kMicrosecond);

// The same take recorded (128 s at 120 BPM), FULL CHAIN out with the OUT menu open and a last WAV
// on record: every frame fingerprints the take with the full settings text.
void BM_PitchEditFrameWithTakeStripAndOutMenu(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->selected_tab = PITCH_EDIT_TAB;
    state->pitch_edit.view.width = 256.0f;
    state->pitch_edit.take_menu_open = true;
    state->pitch_edit.take_menu_kind = keld::TAKE_MENU_OUT;
    sing_dense(*state, 4096);
    keld::TakeStore& store = state->shared->take->store;
    store.sample_rate = 48000.0f;
    store.tempo = 120.0f;
    store.start = 0;
    store.end = 128 * 48000;
    *state->params->fields.pe_out.write() = keld::ALL_SECTIONS_MASK;
    state->shared->take_export.last = keld::TakeExport{"/tmp/a.wav", 1};
    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::section_panel_frame(ui, setter, *state, keld::ControlRect{144, 326, 1032, 920});
    });
}
BENCHMARK(BM_PitchEditFrameWithTakeStripAndOutMenu)->Unit(benchmark::kMicrosecond);

void BM_PitchEditSnapshotOfAFullGrid(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    keld::PitchEditBuffers& cells = state->shared->take->cells;
    for (std::size_t s = 0; s < keld::PITCH_EDIT_STEPS; ++s) {
        cells.edit[s].store(0.25f);
        cells.gain[s].store(-1.0f);
        cells.cut[s].store(s % 8 == 0 ? 1 : 0);
        cells.word_fx[s].store(1);
    }
    for (auto _ : bench) benchmark::DoNotOptimize(keld::pitch_edit_snapshot(*state->params, cells));
}
BENCHMARK(BM_PitchEditSnapshotOfAFullGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
