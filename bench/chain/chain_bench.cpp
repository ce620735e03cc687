// One ZT KELD instance at 48 kHz, 512-sample blocks, Studio mode (the default processing mode):
// the real-time factor (seconds of audio per CPU second) of the whole block entry on one core,
// with the defaults (argument 0) and with the sections a typical vocal chain uses (argument 1:
// tune, cleanup, six EQ bands, compressor and de-esser, tone, delay, reverb, imager, limiter with
// true peak; doubler, FX, rack and harmony off), and (argument 2) with the typical chain
// bench/peers/peers.py sets, through the port configuration with the stems, all connected as a host
// connects them. Also the resident memory one instance adds, section copies included, at 48 and
// 192 kHz.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <random>
#include <span>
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

// The chain bench/peers/peers.py sets (keep the two alike): cleanup, four EQ bands moved, the
// compressor at -24 dB, de-esser 40 %, tune in C major, delay and reverb at 20 %, the limiter;
// tone, FX, imager, doubler, rack and harmony off.
void peers_chain(fw::ParamList& params) {
    for (std::string_view id : {"c_on", "eq_on", "d_on", "ds_on", "t_on", "s_on", "dly_on", "rev_on", "lon"})
        set(params, id, 1);
    for (std::string_view off : {"dbl_on", "e_on", "f_on", "i_on", "rk_on", "h_on"}) set(params, off, 0);
    constexpr std::array<std::pair<float, float>, 4> bands{{{180, -3}, {450, -2}, {3000, 2}, {10000, 3}}};
    for (std::size_t b = 0; b < bands.size(); ++b) {
        set(params, fmt::format("on_{}", b + 2), 1);
        set(params, fmt::format("f_{}", b + 2), bands[b].first);
        set(params, fmt::format("g_{}", b + 2), bands[b].second);
    }
    set(params, "thr", -24);
    set(params, "deess", 40);
    set(params, "key", 0);
    set(params, "scale", 1);  // Major
    set(params, "dly", 20);
    set(params, "rev", 20);
}

struct Instance {
    std::unique_ptr<keld::KeldPlugin> plugin = keld::keld_plugin_default();
    fw::LatencyReport latency;
    NoHost host;

    // chain: 0 defaults, 1 the typical chain, 2 the peers' chain with the stems.
    explicit Instance(std::int64_t chain, float rate = RATE) {
        fw::InitContext init{latency, host};
        plugin->set_update_context(bench::offline_update_check());
        auto params = plugin->param_list();
        if (chain == 1) typical_chain(params);
        if (chain == 2) peers_chain(params);
        plugin->initialize(keld::keld_audio_port_configs()[chain == 2 ? 0 : 1],
                           {.sample_rate = rate, .max_block = BLOCK}, init);
        plugin->reset();
    }
};

void BM_Chain(benchmark::State& state) {
    Instance instance(state.range(0));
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
    // The eight stem pairs and their masks, as the host adapter hands them over.
    std::vector<std::vector<float>> stem_samples(16, std::vector<float>(BLOCK));
    std::vector<float*> stem_channels;
    for (auto& c : stem_samples) stem_channels.push_back(c.data());
    std::array<fw::Buffer, 8> stems;
    for (std::size_t p = 0; p < stems.size(); ++p)
        stems[p] = fw::Buffer{std::span(stem_channels).subspan(2 * p, 2), BLOCK};
    std::array<std::uint64_t, 8> silent{};
    fw::AuxBuffers aux;
    if (state.range(0) == 2) aux = {.inputs = {}, .outputs = stems, .silent_outputs = silent};
    std::size_t k = 0;
    // As the host adapter runs every block: decaying filters would otherwise crawl through denormals.
    const fw::ScopedFlushToZero ftz;
    for (auto _ : state) {
        const float* in = source.data() + (k++ % 64) * BLOCK;
        std::copy_n(in, BLOCK, left.begin());
        std::copy_n(in, BLOCK, right.begin());
        out.clear();
        silent.fill(0);
        benchmark::DoNotOptimize(instance.plugin->process(main, aux, context));
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations() * BLOCK) / RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Chain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Resident memory one initialised instance adds at the argument's rate, after 94 blocks of processing
// with the defaults (a second at 48 kHz).
void BM_InstanceResidentMemory(benchmark::State& state) {
    double grown = 0.0;
    for (auto _ : state) {
        const double before = resident_bytes();
        Instance instance(0, static_cast<float>(state.range(0)));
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
