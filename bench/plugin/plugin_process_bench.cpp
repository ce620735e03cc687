// The whole block entry of one ZT KELD instance at 48 kHz in 512-sample blocks with default
// parameters: snapshot, engine, publication, latency and tail. Reports the real-time factor
// (seconds of audio per CPU second).
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "keld/plugin/keld_plugin.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr std::uint32_t BLOCK = 512;

class NoHost final : public fw::HostServices {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

void BM_ProcessDefaults(benchmark::State& state) {
    auto plugin = keld::keld_plugin_default();
    fw::LatencyReport latency;
    NoHost host;
    fw::InitContext init{latency, host};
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
BENCHMARK(BM_ProcessDefaults)->Unit(benchmark::kMicrosecond);

}  // namespace
