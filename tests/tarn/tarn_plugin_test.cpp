// The plug-in object without a host: parameters and their texts, the block, activation, the
// update check's start and the state record.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "support/alloc_counter.h"
#include "support/temp_user_folders.h"
#include "tarn/tarn_plugin.h"

namespace {

using namespace tarn;

struct NoHost final : fw::HostServices {
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

// An update check that never leaves the process: the fetcher counts its calls.
update::CheckContext counting_check(std::shared_ptr<std::atomic<int>> fetches) {
    return {.url = "https://example.invalid/version.json",
            .fetch = [n = std::move(fetches)](const std::string&, const std::atomic<bool>&) {
                ++*n;
                return std::expected<std::string, std::string>(std::unexpected(std::string("offline")));
            }};
}

struct Fixture {
    test::TempUserFolders folders{"tarn_plugin"};
    std::shared_ptr<std::atomic<int>> fetches = std::make_shared<std::atomic<int>>(0);
    TarnPlugin plugin;
    NoHost host;
    fw::LatencyReport latency;

    Fixture() { plugin.set_update_context(counting_check(fetches)); }
    void activate(float rate) {
        fw::InitContext init(latency, host);
        ASSERT_TRUE(
            plugin.initialize(tarn_audio_port_configs()[0], {.sample_rate = rate, .max_block = 512}, init));
    }
    void set(fw::Param& p, float plain) { p.set_normalized(p.plain_to_normalized(plain)); }
    // One block over the channels, in place.
    void run(std::vector<std::vector<float>>& channels, bool playing = false) {
        std::array<float*, 2> pointers{};  // no allocation here: tests count the block's
        for (std::size_t c = 0; c < channels.size(); ++c) pointers[c] = channels[c].data();
        const fw::Buffer main{std::span(pointers).first(channels.size()),
                              static_cast<std::uint32_t>(channels.empty() ? 0 : channels[0].size())};
        fw::Transport transport{.playing = playing};
        fw::OutputEvents out;
        fw::ProcessContext ctx{transport, {}, out, latency};
        EXPECT_EQ(plugin.process(main, {}, ctx).kind, fw::ProcessStatus::Kind::Normal);
    }
};

std::vector<std::vector<float>> sine_block(std::size_t channels, std::size_t frames) {
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
    for (auto& c : out)
        for (std::size_t i = 0; i < frames; ++i) c[i] = 0.5f * std::sin(0.03f * static_cast<float>(i));
    return out;
}

TEST(TarnParams, MapOrderRangesAndValueTexts) {
    TarnParams p;
    const auto map = tarn_param_map(p);
    ASSERT_EQ(map.size(), 5u);
    const std::array ids{"on", "hp", "amount", "tilt", "out"};
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(map[i].id, ids[i]);
    EXPECT_TRUE(fw::check_param_list(map).has_value());
    EXPECT_EQ(p.hp.value_text(0), "none");
    EXPECT_EQ(p.hp.value_text(700), "slot 700 (empty)");
    EXPECT_EQ(p.hp.value_text(1), "1MORE SonoFlow");
    EXPECT_EQ(headphone_name(-3), "none");
    EXPECT_EQ(headphone_name(645), "ZMF Verite");
    EXPECT_EQ(p.amount.value_text(100.0f), "100 %");
    EXPECT_EQ(p.tilt.value_text(-1.5f), "-1.5 dB/oct");
    EXPECT_EQ(p.out.value_text(0.0f), "0.0 dB");
    EXPECT_TRUE(p.on.value());
    EXPECT_EQ(p.hp.range().max, 4095);
}

TEST(TarnBlock, NoModelOrNoAmountAppliesOnlyTheOutputGain) {
    struct Case {
        std::int32_t hp;
        float amount;
    };
    for (const auto& c : {Case{0, 100.0f}, Case{700, 100.0f}, Case{1, 0.0f}}) {
        SCOPED_TRACE(c.hp);
        Fixture fx;
        fx.activate(48000);
        fx.set(fx.plugin.params().hp, static_cast<float>(c.hp));
        fx.set(fx.plugin.params().amount, c.amount);
        fx.set(fx.plugin.params().out, -6.0f);
        auto first = sine_block(2, 256);
        fx.run(first);  // ramps from 1 to the new gain
        auto block = sine_block(2, 256);
        const auto input = block;
        fx.run(block);
        const float gain = std::pow(10.0f, -6.0f / 20.0f);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(block[c][i], input[c][i] * gain);
        EXPECT_EQ(fx.plugin.preamp_cell()->load(), 0.0f);
        EXPECT_EQ(fx.plugin.filter().band_count, c.hp == 1 ? 60u : 0u) << "the cascade runs at amount 0";
    }
}

TEST(TarnBlock, ModelCorrectsWithPreampAndOffRampsToThePlainOutput) {
    Fixture fx;
    fx.activate(48000);
    fx.set(fx.plugin.params().hp, 1.0f);
    auto block = sine_block(2, 128);
    fx.run(block, true);
    const float preamp = fx.plugin.filter().preamp_db;
    EXPECT_LT(preamp, 0.0f);
    EXPECT_EQ(fx.plugin.preamp_cell()->load(), preamp);
    EXPECT_TRUE(fx.plugin.playing_cell()->load());
    EXPECT_FLOAT_EQ(fx.plugin.out_gain(), std::pow(10.0f, preamp / 20.0f));

    // Correction off: the cascade stops at once, the gain ramps to the plain Output level.
    fx.set(fx.plugin.params().on, 0.0f);
    auto off = sine_block(2, 128);
    const auto input = off;
    fx.run(off);
    const float from = std::pow(10.0f, preamp / 20.0f), step = (1.0f - from) / 128.0f;
    float g = from;
    for (std::size_t i = 0; i < 128; ++i) {
        g += step;
        ASSERT_NEAR(off[0][i], input[0][i] * g, 1e-6f) << i;
    }
    EXPECT_EQ(fx.plugin.out_gain(), 1.0f);

    // An empty block takes the target without touching audio.
    fx.set(fx.plugin.params().out, 3.0f);
    std::vector<std::vector<float>> empty(2);
    fx.run(empty);
    EXPECT_FLOAT_EQ(fx.plugin.out_gain(), std::pow(10.0f, 3.0f / 20.0f));
}

TEST(TarnBlock, NonFiniteInputGivesZeroWhetherActiveOrNot) {
    for (float on : {1.0f, 0.0f}) {
        SCOPED_TRACE(on);
        Fixture fx;
        fx.activate(44100);
        fx.set(fx.plugin.params().hp, 1.0f);
        fx.set(fx.plugin.params().on, on);
        auto block = sine_block(1, 64);
        block[0][5] = NAN;
        block[0][6] = INFINITY;
        fx.run(block);
        EXPECT_EQ(block[0][5], 0.0f);
        EXPECT_EQ(block[0][6], 0.0f);
        for (float x : block[0]) EXPECT_TRUE(std::isfinite(x));
        EXPECT_NE(block[0][20], 0.0f);
    }
}

TEST(TarnBlock, ActivationRedesignsForTheNewRateAndBlocksNeverAllocate) {
    Fixture fx;
    fx.activate(48000);
    fx.set(fx.plugin.params().hp, 17.0f);
    auto block = sine_block(2, 256);
    fx.run(block);
    EXPECT_EQ(fx.plugin.filter().band_count, 60u);
    fx.activate(44100);
    EXPECT_EQ(fx.plugin.filter().band_count, 0u);
    EXPECT_EQ(fx.plugin.filter().cached_model, NO_DESIGN);

    // Model, tilt and amount changes refit inside the block: still no allocation.
    const test::AllocationCounter counter;
    fx.run(block);
    fx.set(fx.plugin.params().tilt, 1.2f);
    fx.run(block);
    fx.set(fx.plugin.params().amount, 40.0f);
    fx.run(block);
    fx.set(fx.plugin.params().hp, 1.0f);
    fx.run(block);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(fx.plugin.filter().band_count, 59u);
}

TEST(TarnPlugin, TheUpdateCheckStartsOncePerInstance) {
    test::TempUserFolders folders("tarn_update_start");
    const auto fetches = std::make_shared<std::atomic<int>>(0);
    {
        TarnPlugin plugin;
        plugin.set_update_context(counting_check(fetches));
        NoHost host;
        fw::LatencyReport latency;
        fw::InitContext init(latency, host);
        for (float rate : {48000.0f, 44100.0f})
            ASSERT_TRUE(plugin.initialize(tarn_audio_port_configs()[0], {.sample_rate = rate}, init));
    }  // the plug-in joins the check's thread as it goes
    EXPECT_EQ(fetches->load(), 1);
}

TEST(TarnState, RoundTripsAndKeepsTheWindowSizeOnBadFields) {
    TarnParams a;
    a.hp.set_normalized(a.hp.plain_to_normalized(17));
    a.tilt.set_normalized(a.tilt.plain_to_normalized(-0.7f));
    a.on.set_normalized(0.0f);
    a.editor_state.set_size({900, 600});
    const auto bytes = tarn_state_save(a);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find(R"("hp":{"i32":17})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("tilt":{"f32":-0.7})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("version":"1.2.0")"), std::string::npos) << text;

    TarnParams b;
    ASSERT_TRUE(tarn_state_load(b, bytes));
    EXPECT_EQ(b.hp.value(), 17);
    EXPECT_FLOAT_EQ(b.tilt.value(), -0.7f);
    EXPECT_FALSE(b.on.value());
    EXPECT_EQ(b.editor_state.size(), (WindowSize{900, 600}));

    struct Case {
        std::string_view record;
        bool loads;
    };
    const std::array cases{
        Case{R"({"version":"1.2.0","params":{"hp":{"i32":3}},"fields":{}})", true},
        Case{R"({"params":{"hp":{"i32":3}},"fields":{"editor-state":"{\"size\":[1,"}})", true},
        Case{R"({"params":{"hp":{"f32":3.0}},"fields":{"editor-state":7}})", true},
        Case{R"({"params":{},"fields":{}} trailing)", false},
        Case{R"({"params":[],"fields":{}})", false},
        Case{R"([1,2])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record));
        TarnParams p;
        const std::vector<std::uint8_t> record(c.record.begin(), c.record.end());
        EXPECT_EQ(tarn_state_load(p, record), c.loads);
        EXPECT_EQ(p.editor_state.size(), TARN_WINDOW_SIZE);
    }
}

}  // namespace
