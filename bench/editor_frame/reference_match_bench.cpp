// One frame of the REFERENCE MATCH tab, headless in the editor's own fonts: a stored reference,
// your vocal captured, the Match EQ on with twelve moved bands (all three curves drawn) and a
// long status line. What the GPU painter does afterwards is not counted. The budget is 2 ms of
// CPU.
#include <benchmark/benchmark.h>

#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/reference_match_panel.h"
#include "keld/params/persisted_fields.h"
#include "support/panel_frames.h"

namespace {

keld::Profile voice(float tilt) {
    keld::Profile p;
    for (std::size_t i = 0; i < keld::PROFILE_BANDS; ++i)
        p.bands[i] = 3.0f * std::sin(static_cast<float>(i) * 0.6f) + tilt * static_cast<float>(i) / 25.0f;
    p.active_s = 28.0f;
    return p;
}

void BM_ReferenceMatchTab(benchmark::State& bench) {
    auto state = bench::panel_editor_state();
    *keld::instance_fields(*state).match_ref.write() = keld::MatchRef{"Studio acapella", voice(-4.0f)};
    state->my_vocal = voice(3.0f);
    state->last_matched_ref = "Studio acapella";
    for (int n = 1; n <= 12; ++n)
        state->param_list.find(fmt::format("mtg_{}", n))->param->set_plain(static_cast<float>(n % 5) - 2.0f);
    state->param_list.find("mt_on")->param->set_normalized(1.0);
    state->param_list.find("mtamt")->param->set_plain(100.0f);
    state->match_status =
        "Matched to \"Studio acapella\". Tone: more body 2.3 dB, darker 1.4 dB. Compression: the reference "
        "is "
        "more even, threshold down 6 dB. Turn MATCH AMOUNT down for a lighter touch, or fine-tune the bands.";

    bench::run_panel_frames(bench, *state, [&](const keld::Ui& ui, keld::HostSetter& setter) {
        keld::reference_match_panel(ui, setter, *state, {32, 138, 1208, 902});
    });
}
BENCHMARK(BM_ReferenceMatchTab)->Unit(benchmark::kMicrosecond);

}  // namespace
