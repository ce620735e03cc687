// One request to the assistant, as the compact assistant sends it: a sound change that applies a
// whole recipe ("make it pro"), a control explanation that searches every parameter's name ("what
// does the de-esser do"), and a request of 2,048 bytes; and "explain this preset"'s text over the
// default sound. The host drops the gestures. The budget is 1 ms of CPU each.
#include <benchmark/benchmark.h>

#include <string>

#include "keld/editor/assistant/assist_request.h"
#include "keld/editor/assistant/explain_chain.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "support/null_editor_host.h"

namespace {

std::unique_ptr<keld::EditorState> bench_state() {
    return keld::new_editor_state(
        keld::keld_params_default(false),
        keld::shared_state_new(keld::take_recorder_new(), keld::build_pitch_histories()));
}

void run_request(benchmark::State& bench, const std::string& request) {
    auto state = bench_state();
    bench::NullEditorHost host;
    keld::HostSetter setter{host, state->edit_log};
    for (auto _ : bench) {
        ++state->frame_count;
        keld::assist_handle_request(*state, setter, request);
        benchmark::DoNotOptimize(state->assist_log.back());
    }
}

void BM_AssistMakeItPro(benchmark::State& bench) {
    run_request(bench, "make it pro");
}
BENCHMARK(BM_AssistMakeItPro)->Unit(benchmark::kMicrosecond);

void BM_AssistExplainControl(benchmark::State& bench) {
    run_request(bench, "what does the de-esser do");
}
BENCHMARK(BM_AssistExplainControl)->Unit(benchmark::kMicrosecond);

void BM_AssistLongRequest(benchmark::State& bench) {
    std::string request;
    while (request.size() < 2048) request += "more air ";
    request.resize(2048);
    run_request(bench, request);
}
BENCHMARK(BM_AssistLongRequest)->Unit(benchmark::kMicrosecond);

void BM_ExplainChainText(benchmark::State& bench) {
    auto state = bench_state();
    for (auto _ : bench) benchmark::DoNotOptimize(keld::explain_chain_text(*state));
}
BENCHMARK(BM_ExplainChainText)->Unit(benchmark::kMicrosecond);

}  // namespace
