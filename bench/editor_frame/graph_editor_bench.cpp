// The MODULATION page's GRAPH EDITOR over the full frame, one headless frame as in
// editor_frame_bench: an LFO's 200-point Custom wave beside 60 routings in KNOB CURVES, and the
// step-sequencer editor with 32 steps and glide. The budget is 2 ms of CPU each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "full_view_frames.h"
#include "keld/editor/core/page_flags.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/records/mod_config.h"
#include "keld/stages/take/take_recorder.h"

namespace {

std::unique_ptr<keld::EditorState> graph_state(keld::GraphSelection selection) {
    auto state = keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
    state->modulation_open = true;
    state->modulation_view = keld::MOD_TAB_GRAPH;
    state->modulation_target = std::move(selection);
    keld::ModConfig config = keld::mod_config_default();
    keld::mod_config_fill_defaults(config);
    // 60 routings from six sources over parameters spread through the list.
    const auto& entries = state->param_list.entries;
    for (std::size_t i = 0; i < 60; ++i) {
        const std::size_t at = (i * 37) % entries.size();
        config.routes.push_back(
            {entries[at].id, static_cast<std::uint8_t>(i % 6), 0.3f,
             i % 3 == 0 ? std::vector<keld::GPoint>{{0, 1, 0}, {1, 0, 0}} : std::vector<keld::GPoint>{}});
    }
    keld::LfoDef& lfo = config.lfo[0];
    lfo.shape = keld::SHAPE_CUSTOM;
    lfo.points.clear();
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i) / 199.0f;
        lfo.points.push_back({x, 0.5f + 0.4f * std::sin(x * 19.0f), i % 5 == 0 ? 0.3f : 0.0f});
    }
    keld::SeqDef& seq = config.seq[0];
    seq.steps = 32;
    seq.glide = 0.4f;
    *keld::instance_fields(*state).mod_cfg.write() = std::move(config);
    for (std::size_t s = 0; s < keld::MOD_SOURCE_COUNT; ++s)
        state->shared->mod_source_values[s].store(0.3f + 0.01f * static_cast<float>(s));
    state->shared->lfo_phases[0].store(0.37f);
    state->shared->seq_positions[0].store(9.5f);
    return state;
}

void BM_GraphEditorCustomWave200Points60Routings(benchmark::State& bench) {
    auto state = graph_state(keld::LfoGraph{0});
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_GraphEditorCustomWave200Points60Routings)->Unit(benchmark::kMicrosecond);

void BM_GraphEditorSteps32Glide(benchmark::State& bench) {
    auto state = graph_state(keld::SeqGraph{0});
    bench::run_full_view_frames(bench, *state);
}
BENCHMARK(BM_GraphEditorSteps32Glide)->Unit(benchmark::kMicrosecond);

}  // namespace
