// The whole block entry of one ZT KELD instance at 48 kHz in 512-sample blocks: snapshot, engine,
// publication, latency and tail. Reports the real-time factor (seconds of audio per CPU second).
// Arguments: 0 default parameters; 1 every copyable section copied four times (28 list entries);
// 2 the same lists with each entry repeated hundreds of times (it should cost what 1 costs: the
// lists are normalised when read).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "keld/plugin/keld_plugin.h"
#include "support/offline_update_check.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr std::uint32_t BLOCK = 512;

class NoHost final : public fw::HostServices {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

// A state whose section-copy lists name every cell `repeats` times over.
std::vector<std::uint8_t> copy_state(int repeats) {
    auto source = keld::keld_plugin_default();
    auto& f = source->params().fields;
    std::string copies = "[", at = "[";
    for (int i = 0; i < 28 * repeats; ++i) {
        const int s = i % 7, c = (i / 7) % 4;
        const char* sep = i ? "," : "";
        copies += fmt::format("{}[{},{}]", sep, s, c);
        at += fmt::format("{}[{},{},{}]", sep, s, c, i % 13);
    }
    copies += "]";
    at += "]";
    (void)f.section_copies.load(copies);
    (void)f.section_copies_at.load(at);
    return source->save_state();
}

void BM_Process(benchmark::State& state) {
    auto plugin = keld::keld_plugin_default();
    if (state.range(0) > 0) (void)plugin->load_state(copy_state(state.range(0) == 1 ? 1 : 400));
    fw::LatencyReport latency;
    NoHost host;
    fw::InitContext init{latency, host};
    plugin->set_update_context(bench::offline_update_check());
    plugin->initialize(keld::keld_audio_port_configs()[1], {.sample_rate = RATE, .max_block = BLOCK}, init);
    plugin->reset();

    // Half-scale noise, refreshed each block so that the engine never falls asleep.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> source(BLOCK * 64);
    for (float& x : source) x = noise(rng);
    std::vector<float> left(BLOCK), right(BLOCK);
    std::array<float*, 2> channels{left.data(), right.data()};
    const fw::Buffer main{channels, BLOCK};
    fw::Transport transport;
    transport.playing = true;
    transport.tempo = 120.0;
    fw::OutputEvents out;
    fw::ProcessContext context{transport, {}, out, latency};

    std::size_t k = 0;
    for (auto _ : state) {
        const float* in = source.data() + (k++ % 64) * BLOCK;
        std::copy_n(in, BLOCK, left.begin());
        std::copy_n(in, BLOCK, right.begin());
        out.clear();
        benchmark::DoNotOptimize(plugin->process(main, {}, context));
    }
    // kIsRate divides by CPU time: audio seconds per CPU second.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations() * BLOCK) / RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Process)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
