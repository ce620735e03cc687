// zt_tarn.clap through the test host, as a host uses it: what it declares, its value texts,
// state round trips, and the corrected spectrum of pink noise.
//
// HOME points at a temporary folder holding a fresh update cache, so the instance's update
// check finds nothing to do and no test reaches the network.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "host/plugin_host.h"
#include "host/render.h"
#include "support/host_session.h"
#include "support/offline_user_folders.h"
#include "tarn/correction_filter.h"
#include "tarn/headphone_models.h"

namespace {

using namespace testhost;

class TarnHost : public ::testing::Test {
  protected:
    static std::unique_ptr<PluginHost> load() {
        auto host = PluginHost::load(ZT_TARN_CLAP);
        if (!host) ADD_FAILURE() << host.error();
        return host ? std::move(*host) : nullptr;
    }
    static ParamInfo param(const PluginHost& host, const char* name) {
        const auto p = host.find_param(name);
        if (!p) ADD_FAILURE() << "no parameter " << name;
        return p.value_or(ParamInfo{});
    }
    static void expect_well_behaved(const PluginHost& host) {
        for (const auto& m : host.misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    }

    test::OfflineUserFolders folders_{"tarn_host"};
};

TEST_F(TarnHost, DeclaresTwoPortConfigurationsAndFiveParameters) {
    auto host = load();
    ASSERT_TRUE(host);
    EXPECT_STREQ(host->descriptor().id, "com.quillmoorrecords.zttarn");
    const auto configs = host->ports_configs();
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].name, "stereo");
    EXPECT_EQ(configs[0].main_input_channel_count, 2u);
    EXPECT_EQ(configs[1].name, "mono");
    EXPECT_EQ(configs[1].main_output_channel_count, 1u);
    const auto params = host->params();
    ASSERT_EQ(params.size(), 5u);
    const auto hp = param(*host, "Headphones");
    EXPECT_EQ(host->value_to_text(hp.id, 0), "none");
    EXPECT_EQ(host->value_to_text(hp.id, 700), "slot 700 (empty)");
    EXPECT_EQ(host->value_to_text(hp.id, 1), "1MORE SonoFlow");
    ASSERT_TRUE(host->activate(48000, 512));
    EXPECT_EQ(host->latency(), 0u);
    expect_well_behaved(*host);
}

// A host's text entry sends back what the plug-in showed, "none" among them.
TEST_F(TarnHost, EveryShownTextReadsBack) {
    auto host = load();
    ASSERT_TRUE(host);
    for (const std::string& fault : test::text_round_trip_faults(*host)) ADD_FAILURE() << fault;
}

TEST_F(TarnHost, StateRoundTripsThroughTheHost) {
    auto a = load();
    auto b = load();
    ASSERT_TRUE(a && b);
    const auto hp = param(*a, "Headphones");
    const auto tilt = param(*a, "Tilt");
    const std::array changes{ParamChange{hp.id, 17, 0}, ParamChange{tilt.id, 0.8, 0}};
    ASSERT_TRUE(a->flush(changes));
    const auto saved = a->save_state(7);
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(b->load_state(*saved, 5));
    EXPECT_EQ(b->param_value(hp.id), 17.0);
    EXPECT_NEAR(b->param_value(tilt.id).value_or(0), 0.8, 1e-6);
    EXPECT_EQ(b->save_state(), saved);
}

// Transfer function of the plug-in at `hz`, in dB: cross-spectrum over input power, Hann
// windowed segments with half overlap. Exact for a linear time-invariant system, whatever the
// input's spectrum.
double transfer_db(const std::vector<float>& in, const std::vector<float>& out, double rate, double hz,
                   std::size_t skip) {
    constexpr std::size_t SEGMENT = 1 << 16;
    std::complex<double> cross = 0;
    double power = 0;
    const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    for (std::size_t start = skip; start + SEGMENT <= in.size(); start += SEGMENT / 2) {
        std::complex<double> x = 0, y = 0, phasor = 1;
        for (std::size_t n = 0; n < SEGMENT; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / SEGMENT);
            x += w * in[start + n] * phasor;
            y += w * out[start + n] * phasor;
            phasor *= turn;
        }
        cross += y * std::conj(x);
        power += std::norm(x);
    }
    return 10.0 * std::log10(std::norm(cross) / (power * power));
}

// Pink noise, Paul Kellet's economy filter over white noise with a fixed seed.
std::vector<float> pink_noise(std::size_t frames) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    float b0 = 0, b1 = 0, b2 = 0;
    std::vector<float> out(frames);
    for (float& s : out) {
        const float w = white(rng);
        b0 = 0.99765f * b0 + w * 0.0990460f;
        b1 = 0.96300f * b1 + w * 0.2965164f;
        b2 = 0.57000f * b2 + w * 1.0526913f;
        s = 0.1f * (b0 + b1 + b2 + w * 0.1848f);
    }
    return out;
}

TEST_F(TarnHost, PinkNoiseComesOutWithTheRowsCorrection) {
    constexpr double RATE = 48000;
    constexpr std::size_t FRAMES = 1 << 19, SKIP = 8192;  // skip the first block's gain ramp
    constexpr std::uint64_t MODEL = 1;                    // "1MORE SonoFlow"
    auto host = load();
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->activate(RATE, 1024));
    const Audio input{RATE, {pink_noise(FRAMES), pink_noise(FRAMES)}};
    const std::array changes{ParamChange{param(*host, "Headphones").id, static_cast<double>(MODEL), 0}};
    const auto out = render(*host, input, FRAMES, changes);
    ASSERT_TRUE(out) << out.error();

    tarn::CorrectionFilter design;
    tarn::correction_filter_reset(design, static_cast<float>(RATE));
    tarn::fit_correction(design, MODEL, 1.0f, 0.0f);
    const auto& row = tarn::HEADPHONE_MODELS[MODEL - 1];
    for (std::size_t i = 0; i < tarn::HEADPHONE_POINTS; ++i) {
        const double hz = tarn::headphone_point_hz(i);
        if (hz < 40.0 || hz > 16000.0) continue;
        const double want = row.gains[i] / 10.0 + design.preamp_db;
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_NEAR(transfer_db(input.channels[c], out->channels[c], RATE, hz, SKIP), want, 1.0)
                << fmt::format("{:.0f} Hz, channel {}", hz, c);
    }
    expect_well_behaved(*host);
}

}  // namespace
