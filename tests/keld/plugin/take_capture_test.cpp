// A take captured by a playing instance and rendered offline: the render of the whole chain is what
// the instance played, without its latency.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "keld/engine/chain_process.h"
#include "keld/pitchedit/take_render.h"
#include "keld/plugin/descriptor.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/stages/take/take_store.h"
#include "support/no_host.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
// Used both as the maximum block given to initialize and as the size of each block played, so
// every block is a full one.
constexpr std::uint32_t PLAYED_BLOCK = 512;

// The snapshot of the last engine call, kept by a stand-in that runs the real engine.
Settings g_played{};
void keeping_engine(ChainEngine& engine, std::span<float> left, std::span<float> right,
                    std::optional<Sidechain> sc, const Settings& s, double tempo,
                    std::optional<double> position) noexcept {
    // Each call overwrites the copy, so after the loop it holds the last block's settings. The
    // offline render takes them as its live settings; no parameter is moved during the loop.
    g_played = s;
    chain_process(engine, left, right, sc, s, tempo, position);
}

TEST(TakeCapture, ATakePlayedByTheInstanceRendersAsItSounded) {
    const std::unique_ptr<KeldPlugin> plugin = keld_plugin_default();
    fw::LatencyReport latency;
    test::NoHost host;
    fw::InitContext init{latency, host};
    ASSERT_TRUE(plugin->initialize(
        keld_audio_port_configs()[1],
        {.sample_rate = RATE, .max_block = PLAYED_BLOCK, .process_mode = fw::ProcessMode::Realtime}, init));
    plugin->reset();
    plugin->set_engine_runner(&keeping_engine);
    SharedState& shared = *plugin->shared();
    // Capture is on before the first block, which is why the take has to start at sample 0.
    shared.capture_on = 1;

    fw::Transport transport{.playing = true, .tempo = 120.0};
    fw::OutputEvents out;
    // A fixed seed makes the noise, and so the measured error, repeatable.
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    constexpr std::size_t BLOCKS = 80;
    std::vector<float> played;
    std::vector<float> left(PLAYED_BLOCK), right(PLAYED_BLOCK);
    for (std::size_t b = 0; b < BLOCKS; ++b) {
        for (std::size_t k = 0; k < PLAYED_BLOCK; ++k) left[k] = right[k] = dist(rng);
        // Samples divided by RATE are seconds, and 120 BPM is 2 beats per second. The position has
        // to advance with the audio for the blocks to form one continuous take.
        transport.song_pos_beats = static_cast<double>(b * PLAYED_BLOCK) / RATE * 2.0;
        // The channels point into the input vectors and are processed in place, so after process
        // they hold the output. They are refilled at the top of the loop.
        std::array<float*, 2> channels{left.data(), right.data()};
        fw::ProcessContext context{transport, {}, out, latency};
        out.clear();
        plugin->process(fw::Buffer{channels, PLAYED_BLOCK}, {}, context);
        for (std::size_t k = 0; k < PLAYED_BLOCK; ++k) played.push_back(left[k]);
    }
    shared.capture_on = 0;
    const TakeStore& store = shared.take->store;
    ASSERT_EQ(store.start.load(), 0u);
    // 80 blocks of 512 samples make 40960.
    ASSERT_EQ(store.end.load(), BLOCKS * PLAYED_BLOCK);

    const auto rendered =
        render_take(store, shared.take->cells, {.choice = TAKE_RENDER_FULL, .live = g_played, .mode = 0},
                    {shared.render_progress, shared.render_cancel});
    ASSERT_TRUE(rendered);
    // Progress runs up to 1000, which means finished.
    EXPECT_EQ(shared.render_progress.load(), 1000u);
    const std::size_t l = plugin->reported_latency();
    EXPECT_GT(l, 0u) << "the defaults in Studio mode have a latency to take off";
    float worst = 0.0f, loudest = 0.0f;
    // The played audio is late by l samples, so rendered frame k is compared with played sample k
    // + l. The render is interleaved, which puts the left channel at 2 * k. The last l rendered
    // frames have no played partner and are left out.
    for (std::size_t k = 0; k + l < played.size(); ++k) {
        worst = std::max(worst, std::fabs(rendered->audio[2 * k] - played[k + l]));
        loudest = std::max(loudest, std::fabs(played[k + l]));
    }
    // Without this check, two silent signals would also match.
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LT(worst, 1e-5f) << "latency " << l;
}

}  // namespace
}  // namespace keld
