// The delay and reverb through the CLAP boundary, switched on by parameter changes as a host
// sends them: an impulse comes back at the delay's division time, a reverb rings on after the
// input stops, and the plug-in's tail covers what it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "keld_in_host.h"
#include "support/host_session.h"

namespace {

using namespace testhost;
using test::changes_of;
using test::expect_well_behaved;

using test::keld_in_host::KELD;
using test::keld_in_host::QUIET_SECTIONS;
using test::keld_in_host::RATE;

// A loaded plug-in with the quiet sections off, activated.
std::unique_ptr<PluginHost> quiet_keld() {
    auto host = PluginHost::load(KELD);
    if (!host) {
        ADD_FAILURE() << host.error();
        return nullptr;
    }
    std::vector<ParamChange> off;
    for (const char* id : QUIET_SECTIONS) off.push_back(changes_of(**host, {{id, 0.0}})[0]);
    if (!(*host)->flush(off) || !(*host)->activate(RATE, 512)) {
        ADD_FAILURE() << "flush or activate failed";
        return nullptr;
    }
    return std::move(*host);
}

double peak_in(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i)
        p = std::max(p, std::fabs(static_cast<double>(x[i])));
    return p;
}

TEST(KeldSpace, SwitchingTheDelayOnBringsAnEchoAtTheDivisionTime) {
    // The host plays at 120 BPM: "1/8" is 0.25 s, 12000 samples after the dry impulse.
    constexpr std::uint64_t FRAMES = 48000, AT = 9600, ECHO = 12000;
    Audio input = audio_silence(RATE, 2, FRAMES);
    for (auto& ch : input.channels) ch[AT] = 0.5f;
    std::array<double, 2> echo{};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        auto host = quiet_keld();
        ASSERT_TRUE(host);
        const std::uint32_t latency = host->latency().value_or(0);
        const auto changes = changes_of(*host, {{"dly_on", on ? 1.0 : 0.0},
                                                {"dly", 80.0},
                                                {"dlysec", 100.0},
                                                {"dlydiv", 11.0},
                                                {"dlyfb", 0.0},
                                                {"tapmix", 0.0}});
        const auto out = render(*host, input, FRAMES, changes);
        ASSERT_TRUE(out) << out.error();
        const auto& left = out->channels[0];
        const std::size_t dry = AT + latency;
        EXPECT_GT(peak_in(left, dry - 2, dry + 3), 0.3) << "the dry impulse";
        echo[on ? 1 : 0] = peak_in(left, dry + ECHO - 3, dry + ECHO + 4);
        EXPECT_LT(peak_in(left, dry + 50, dry + ECHO - 50), 0.01) << "nothing between impulse and echo";
        host->deactivate();
        expect_well_behaved(*host);
    }
    EXPECT_LT(echo[0], 1e-4);
    EXPECT_GT(echo[1], 0.2);
}

TEST(KeldSpace, ReverbRingsOnAfterTheInputAndTheTailCoversIt) {
    // Half a second of noise, then silence: with a long reverb on, the output still sounds a
    // second and a half later; the reported tail is ten seconds plus the latency, and freeze
    // asks to be kept alive.
    constexpr std::uint64_t FRAMES = 96000, BURST = 24000;
    Audio input = audio_silence(RATE, 2, FRAMES);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < BURST; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) - 0.5f;
        for (auto& ch : input.channels) ch[i] = 0.5f * x;
    }
    std::array<double, 2> ringing{};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        auto host = quiet_keld();
        ASSERT_TRUE(host);
        const std::uint32_t latency = host->latency().value_or(0);
        const auto changes = changes_of(*host, {{"rev_on", on ? 1.0 : 0.0},
                                                {"rev", 60.0},
                                                {"revsec", 100.0},
                                                {"revk", 1.0},
                                                {"rsize", 100.0},
                                                {"rdamp", 10.0}});
        const auto out = render(*host, input, FRAMES, changes);
        ASSERT_TRUE(out) << out.error();
        ringing[on ? 1 : 0] = peak_in(out->channels[0], BURST + latency + 48000, FRAMES);
        EXPECT_EQ(host->tail(), static_cast<std::uint32_t>(10 * RATE) + latency);
        if (on) {
            const auto freeze =
                render(*host, audio_silence(RATE, 2, 512), 512, changes_of(*host, {{"freeze", 1.0}}));
            ASSERT_TRUE(freeze) << freeze.error();
            // Any tail from 2^31 - 1 up means "for ever".
            EXPECT_GE(host->tail().value_or(0), 0x7FFFFFFFu) << "a frozen reverb rings for ever";
        }
        host->deactivate();
        expect_well_behaved(*host);
    }
    EXPECT_LT(ringing[0], 1e-5);
    EXPECT_GT(ringing[1], 1e-3);
}

}  // namespace
