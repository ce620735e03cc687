// zt_keld.clap processing as a host drives it: every rate and a spread of block sizes with noise,
// silence and random automation of every parameter (render fails on any non-finite sample),
// re-activation, latency and tail reported through the CLAP boundary, and steady-state blocks
// that allocate nothing on the audio thread.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "keld_in_host.h"
#include "support/alloc_counter.h"
#include "support/host_session.h"

namespace {

using namespace testhost;
using test::expect_well_behaved;

using test::keld_in_host::KELD;

// Every parameter to a random value of its range at each of `points` positions of the render.
std::vector<ParamChange> random_automation(const std::vector<ParamInfo>& params, std::uint64_t frames,
                                           std::size_t points, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ParamChange> changes;
    for (std::size_t k = 0; k < points; ++k) {
        const std::uint64_t at = frames * k / points;
        for (const ParamInfo& p : params) changes.push_back({p.id, p.min + (p.max - p.min) * unit(rng), at});
    }
    return changes;
}

TEST(KeldProcess, EveryRateAndBlockSizeStaysFiniteUnderRandomAutomation) {
    constexpr std::array<double, 3> RATES{44100, 48000, 96000};
    constexpr std::array<std::uint32_t, 4> BLOCKS{1, 63, 512, 4096};
    std::uint32_t seed = 1;
    for (const double rate : RATES) {
        for (const std::uint32_t block : BLOCKS) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, blocks of " << block);
            auto host = test::load_plugin(KELD);
            ASSERT_TRUE(host);
            ASSERT_TRUE(host->select_config(0)) << "stems and sidechain connected";
            ASSERT_TRUE(host->activate(rate, block));
            // Blocks of one sample cost a whole block entry each: a shorter render.
            // Each of the three automation points falls in a block of its own.
            const std::uint64_t frames = block == 1 ? 512 : 3 * std::max<std::uint64_t>(block, 1024);
            // Noise for the first half, silence after it (the input is padded).
            const auto noise = signal_generate("noise", rate, 2, frames / 2);
            ASSERT_TRUE(noise);
            const auto changes = random_automation(host->params(), frames, 3, seed++);
            const auto out = render(*host, *noise, frames, changes);
            ASSERT_TRUE(out) << out.error();

            // Deactivate and activate again: the parameters keep their values and blocks go on.
            const auto params = host->params();
            std::vector<std::optional<double>> before;
            for (const auto& p : params) before.push_back(host->param_value(p.id));
            host->deactivate();
            ASSERT_TRUE(host->activate(rate, block));
            for (std::size_t i = 0; i < params.size(); ++i)
                ASSERT_EQ(host->param_value(params[i].id), before[i]) << params[i].name;
            const auto again = render(*host, *noise, frames / 2, {});
            ASSERT_TRUE(again) << again.error();
            host->deactivate();
            expect_well_behaved(*host);
        }
    }
}

TEST(KeldProcess, ReportsLatencyAndTailOfTheDefaults) {
    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->activate(48000, 512));
    // Oversamplers 3 x 16, the "Studio" tuner, the 1.5 ms limiter look-ahead and the true-peak
    // guard (16 samples of reading and 0.5 ms of look-ahead) at 48 kHz.
    constexpr std::uint32_t LATENCY = 3 * 16 + 1673 + 72 + 40;
    EXPECT_EQ(host->latency(), LATENCY);
    const auto noise = signal_generate("noise", 48000, 2, 4096);
    ASSERT_TRUE(noise);
    const auto out = render(*host, *noise, 4096, {});
    ASSERT_TRUE(out) << out.error();
    // Space sections are on by default: ten seconds of tail.
    EXPECT_EQ(host->tail(), 480000u + LATENCY);

    const auto track = host->find_param("track");
    ASSERT_TRUE(track);
    const std::array changes{ParamChange{track->id, 1.0, 0}};
    ASSERT_TRUE(render(*host, *noise, 1024, changes));
    EXPECT_EQ(host->latency(), 0u) << "tracking mode, told to the host through a restart";
    expect_well_behaved(*host);
}

TEST(KeldProcess, SteadyStateBlocksAllocateNothing) {
    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->select_config(0));
    ASSERT_TRUE(host->activate(48000, 512));
    const auto noise = signal_generate("noise", 48000, 2, 24000);
    ASSERT_TRUE(noise);
    ASSERT_TRUE(render(*host, *noise, 24000, {}));  // warm-up

    // The counter counts the thread that makes it: make it on the audio thread.
    std::optional<test::AllocationCounter> counter;
    host->run_on_audio_thread([&] { counter.emplace(); });
    // Noise, then silence long enough for the engine to fall asleep.
    const auto out = render(*host, *noise, 96000, {});
    ASSERT_TRUE(out) << out.error();
    std::size_t allocations = 0;
    host->run_on_audio_thread([&] {
        allocations = counter->count();
        counter.reset();
    });
    EXPECT_EQ(allocations, 0u) << "process allocated on the audio thread";
    expect_well_behaved(*host);
}

}  // namespace
