// One frame of the MATCH page on each of its tabs, headless in the editor's own fonts, with a
// voice heard: LISTEN & SET with a result, a style group chosen and its preview cached (the
// voice graph's 182 points drawn every frame), REFERENCE MATCH, and BEAT POCKET switched on with
// a beat on the sidechain and every band covered and lifted. What the GPU painter does
// afterwards is not counted. The budget is 2 ms of CPU each.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/match_page.h"
#include "keld/records/voice_profile.h"
#include "keld/stages/take/take_recorder.h"
#include "support/panel_frames.h"

namespace {

void BM_MatchPage(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    state->match_open = true;
    state->match_tab = static_cast<std::uint8_t>(bench.range(0));
    keld::Profile voice;
    for (std::size_t i = 0; i < voice.bands.size(); ++i) voice.bands[i] = -10.0f - static_cast<float>(i % 7);
    voice.level_db = -20.0f;
    voice.range_db = 14.0f;
    voice.noise_db = -70.0f;
    voice.active_s = 10.0f;
    voice.pitch_hz = 180.0f;
    voice.pitch_lo_hz = 140.0f;
    voice.sung = 0.7f;
    voice.onsets_ps = 3.5f;
    state->listen_result = voice;
    state->listen_style = 4;  // R&B
    state->listen_scene = 1;

    keld::TakeRecorder& take = *state->shared->take;
    take.sidechain_connected.store(1);
    for (std::size_t i = 0; i < take.sidechain_ring.size(); ++i) take.sidechain_ring[i].store(0.0f);
    take.sidechain_ring[2047].store(0.2f);  // found at the end of the scan
    for (std::size_t j = 0; j < keld::POCKET_BAND_COUNT; ++j) {
        take.pocket_cover[j].store(3.0f * static_cast<float>(j));
        take.pocket_lift[j].store(0.7f * static_cast<float>(j));
    }
    if (const auto on = keld::find_param(*state, "pk_on")) on->param->set_normalized(1.0f);

    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::match_page(ui, setter, *state, {14, 86, 1226, 920});
    });
}
BENCHMARK(BM_MatchPage)->Arg(0)->Arg(1)->Arg(2)->ArgName("tab")->Unit(benchmark::kMicrosecond);

}  // namespace
