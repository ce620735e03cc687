// Bypass through the CLAP boundary: in every quality mode and at the common rates, an impulse
// comes out exactly the latency the plug-in reports later, and nowhere else. With every section
// off and the oversampled true-peak limiter on, sines line up with the input delayed by the report.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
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

// Phase (radians) of the `hz` component of x: its correlation with a cosine and a sine.
double phase_at(std::span<const float> x, double hz, double rate, std::size_t time_origin) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) *
               std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(time_origin + i) / rate);
    return std::arg(sum);
}

// A user summing the plug-in with a copy of its input delayed by the report hears no comb: with
// every section off and "True Peak Limiting" on (the output limiter runs at twice the rate), a
// 1 kHz and a 10 kHz sine come out within a hundredth of a sample of the delayed input, in each
// quality mode that delays.
TEST(KeldBypass, TruePeakPathLinesUpWithTheReportedLatency) {
    constexpr double RATE = 48000.0;
    constexpr std::array SECTIONS{"c_on", "eq_on",  "d_on",   "ds_on", "t_on",  "e_on", "f_on", "dbl_on",
                                  "s_on", "dly_on", "rev_on", "i_on",  "rk_on", "h_on", "pe_on"};
    for (const Mode& mode : MODES) {
        if (!mode.latent) continue;
        for (const double hz : {1000.0, 10000.0}) {
            SCOPED_TRACE(::testing::Message() << mode.name << ", " << hz << " Hz");
            auto loaded = PluginHost::load(ZT_KELD_CLAP);
            ASSERT_TRUE(loaded) << loaded.error();
            PluginHost& host = **loaded;
            ASSERT_TRUE(host.select_config(1));
            std::vector<ParamChange> settings;
            for (const auto& [id, value] : std::array{std::pair{"latmode", mode.latmode},
                                                      std::pair{"track", mode.track}, std::pair{"tp", 1.0}}) {
                const auto p = param_id(host, id);
                ASSERT_TRUE(p) << id;
                settings.push_back({*p, value});
            }
            for (const char* id : SECTIONS) {
                const auto p = param_id(host, id);
                ASSERT_TRUE(p) << id;
                settings.push_back({*p, 0.0});
            }
            ASSERT_TRUE(host.flush(settings));
            ASSERT_TRUE(host.activate(RATE, 256));
            const auto latency = host.latency();
            ASSERT_TRUE(latency && *latency > 0);

            constexpr std::size_t FRAMES = 24000, FROM = 12000, LENGTH = 9600;
            Audio input{RATE, {std::vector<float>(FRAMES), std::vector<float>(FRAMES)}};
            for (std::size_t i = 0; i < FRAMES; ++i)
                input.channels[0][i] = input.channels[1][i] =
                    0.25f *
                    static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / RATE));
            const auto out = render(host, input, FRAMES, {});
            ASSERT_TRUE(out) << out.error();
            // The output at FROM against the input at FROM - latency, both timed from the input's start.
            const double want = phase_at(std::span(input.channels[0]).subspan(FROM - *latency, LENGTH), hz,
                                         RATE, FROM - *latency);
            for (std::size_t c = 0; c < 2; ++c) {
                const double got =
                    phase_at(std::span(out->channels[c]).subspan(FROM, LENGTH), hz, RATE, FROM - *latency);
                const double offset =
                    std::remainder(got - want, 2.0 * std::numbers::pi) / (2.0 * std::numbers::pi * hz) * RATE;
                EXPECT_NEAR(offset, 0.0, 0.01)
                    << "samples off the report, channel " << c << ", latency " << *latency;
            }
            host.deactivate();
        }
    }
}

}  // namespace
