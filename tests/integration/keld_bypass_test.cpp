// Bypass through the CLAP boundary: in every quality mode and at the common rates, an impulse
// comes out exactly the latency the plug-in reports later, and nowhere else.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"

namespace {

using namespace testhost;

struct Mode {
    const char* name;
    double latmode, track, tune;  // plain values of "latmode", "track" and "t_on"
    bool latent;                  // oversampling and look-ahead delay the output
};

constexpr std::array MODES{Mode{"Studio", 0, 0, 0, true}, Mode{"Live", 1, 0, 0, true},
                           Mode{"Ultra-Low", 2, 0, 0, true}, Mode{"tracking with tune", 0, 1, 1, false},
                           Mode{"tracking", 0, 1, 0, false}};

std::optional<clap::clap_id> param_id(const PluginHost& host, std::string_view id) {
    const auto p = host.find_param(id);
    if (!p) return std::nullopt;
    return p->id;
}

TEST(KeldBypass, ImpulseComesOutExactlyTheReportedLatencyLater) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const Mode& mode : MODES) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, " << mode.name);
            auto loaded = PluginHost::load(ZT_KELD_CLAP);
            ASSERT_TRUE(loaded) << loaded.error();
            PluginHost& host = **loaded;
            ASSERT_TRUE(host.select_config(1));  // "Stereo + Sidechain"
            const auto latmode = param_id(host, "latmode"), track = param_id(host, "track");
            const auto tune = param_id(host, "t_on"), bypass = param_id(host, "byp");
            const auto lmatch = param_id(host, "lmatch");
            ASSERT_TRUE(latmode && track && tune && bypass && lmatch);
            const std::array settings{ParamChange{*latmode, mode.latmode}, ParamChange{*track, mode.track},
                                      ParamChange{*tune, mode.tune}, ParamChange{*bypass, 1.0},
                                      ParamChange{*lmatch, 0.0}};
            ASSERT_TRUE(host.flush(settings));
            ASSERT_TRUE(host.activate(rate, 256));
            const auto latency = host.latency();
            ASSERT_TRUE(latency);
            EXPECT_EQ(*latency > 0, mode.latent) << *latency;

            // The impulse comes a quarter second in, once the glide to the dry path is over.
            const auto frames = static_cast<std::size_t>(rate / 2);
            const std::size_t at = static_cast<std::size_t>(rate / 4);
            Audio input{rate, {std::vector<float>(frames), std::vector<float>(frames)}};
            input.channels[0][at] = input.channels[1][at] = 0.5f;
            const auto out = render(host, input, frames, {});
            ASSERT_TRUE(out) << out.error();
            for (std::size_t c = 0; c < 2; ++c) {
                const auto& y = out->channels[c];
                EXPECT_NEAR(y[at + *latency], 0.5f, 1e-4f) << "channel " << c;
                for (std::size_t i = 0; i < frames; ++i)
                    if (i != at + *latency) {
                        ASSERT_NEAR(y[i], 0.0f, 1e-4f) << "channel " << c << " at " << i;
                    }
            }
            host.deactivate();
        }
    }
}

}  // namespace
