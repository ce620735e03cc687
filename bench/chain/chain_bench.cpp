// One ZT KELD instance at 48 kHz, 512-sample blocks, Studio mode (the default processing mode):
// the real-time factor (seconds of audio per CPU second) of the whole block entry on one core,
// with the defaults (argument 0) and with the sections a typical vocal chain uses (argument 1:
// tune, cleanup, six EQ bands, compressor and de-esser, tone, delay, reverb, imager, limiter with
// true peak; doubler, FX, rack and harmony off). Also the resident memory one instance adds,
// section copies included, at 48 and 192 kHz.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/flush_to_zero.h"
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

// Resident set size of this process in bytes, from /proc/self/statm.
double resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    unsigned long size = 0, resident = 0;
    const int got = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return got == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0.0;
}

void set(fw::ParamList& params, std::string_view id, float plain) {
    for (auto& e : params) {
        if (e.id == id) {
            e.param->set_plain(plain);
            return;
        }
    }
    std::fprintf(stderr, "no parameter %.*s\n", static_cast<int>(id.size()), id.data());
}

void typical_chain(fw::ParamList& params) {
    constexpr std::array<std::pair<std::string_view, float>, 12> sections{{{"t_on", 1},
                                                                           {"c_on", 1},
                                                                           {"eq_on", 1},
                                                                           {"d_on", 1},
                                                                           {"ds_on", 1},
                                                                           {"e_on", 1},
                                                                           {"s_on", 1},
                                                                           {"dly_on", 1},
                                                                           {"rev_on", 1},
                                                                           {"i_on", 1},
                                                                           {"lon", 1},
                                                                           {"tp", 1}}};
    for (const auto& [id, v] : sections) set(params, id, v);
    for (std::string_view off : {"dbl_on", "f_on", "rk_on", "h_on"}) set(params, off, 0);
    constexpr std::array<float, 6> freqs{120, 300, 800, 2500, 5000, 10000};
    for (std::size_t b = 0; b < freqs.size(); ++b) {
        set(params, fmt::format("on_{}", b + 1), 1);
        set(params, fmt::format("f_{}", b + 1), freqs[b]);
        set(params, fmt::format("g_{}", b + 1), b % 2 ? 3.0f : -2.0f);
    }
}

struct Instance {
    std::unique_ptr<keld::KeldPlugin> plugin = keld::keld_plugin_default();
    fw::LatencyReport latency;
    NoHost host;

    explicit Instance(bool typical, float rate = RATE) {
        fw::InitContext init{latency, host};
        plugin->set_update_context(bench::offline_update_check());
        if (typical) {
            auto params = plugin->param_list();
            typical_chain(params);
        }
        plugin->initialize(keld::keld_audio_port_configs()[1], {.sample_rate = rate, .max_block = BLOCK},
                           init);
        plugin->reset();
    }
};

void BM_Chain(benchmark::State& state) {
    Instance instance(state.range(0) == 1);
    // A sung-like tone with noise, so that the tuner tracks and the engine never falls asleep.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> source(BLOCK * 64);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = 0.3f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / RATE) + noise(rng);
    std::vector<float> left(BLOCK), right(BLOCK);
    std::array<float*, 2> channels{left.data(), right.data()};
    const fw::Buffer main{channels, BLOCK};
    fw::Transport transport;
    transport.playing = true;
    transport.tempo = 120.0;
    fw::OutputEvents out;
    fw::ProcessContext context{transport, {}, out, instance.latency};
    std::size_t k = 0;
    // As the host adapter runs every block: decaying filters would otherwise crawl through denormals.
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        const float* in = source.data() + (k++ % 64) * BLOCK;
        std::copy_n(in, BLOCK, left.begin());
        std::copy_n(in, BLOCK, right.begin());
        out.clear();
        benchmark::DoNotOptimize(instance.plugin->process(main, {}, context));
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations() * BLOCK) / RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Chain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Resident memory one initialised instance adds at the argument's rate, after 94 blocks of processing
// with the defaults (a second at 48 kHz).
void BM_InstanceResidentMemory(benchmark::State& state) {
    double grown = 0.0;
    for (auto _ : state) {
        const double before = resident_bytes();
        Instance instance(false, static_cast<float>(state.range(0)));
        std::vector<float> left(BLOCK, 0.1f), right(BLOCK, 0.1f);
        std::array<float*, 2> channels{left.data(), right.data()};
        const fw::Buffer main{channels, BLOCK};
        fw::Transport transport;
        fw::OutputEvents out;
        fw::ProcessContext context{transport, {}, out, instance.latency};
        for (int b = 0; b < 94; ++b) benchmark::DoNotOptimize(instance.plugin->process(main, {}, context));
        grown = resident_bytes() - before;
    }
    state.counters["resident_MiB"] = grown / (1024.0 * 1024.0);
}
BENCHMARK(BM_InstanceResidentMemory)->Arg(48000)->Arg(192000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
