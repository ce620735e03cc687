// The microphone model through the CLAP boundary: choosing the microphone a tone was recorded
// with, as a host sends the parameter changes, takes that microphone's colouring out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "keld_in_host.h"
#include "support/signal_measures.h"

namespace {

using namespace testhost;

using test::keld_in_host::KELD;
using test::keld_in_host::QUIET_SECTIONS;
using test::keld_in_host::RATE;

TEST(KeldMic, RecordedWithAUsbCondenserTakesItsPresenceBumpOut) {
    // The generic USB condenser lifts 5 kHz by about 4 dB; correcting it to "None" lowers a 5 kHz
    // tone by as much, and an amount of 0 leaves it alone.
    constexpr std::uint64_t FRAMES = 24000, TAIL = 12000;
    Audio input = audio_silence(RATE, 2, FRAMES);
    for (auto& ch : input.channels)
        for (std::size_t i = 0; i < FRAMES; ++i)
            ch[i] = static_cast<float>(
                0.2 * std::sin(2.0 * std::numbers::pi * 5000.0 * static_cast<double>(i) / RATE));
    struct Case {
        const char* name;
        double on, amount;
    };
    const std::array cases{Case{"off", 0.0, 100.0}, Case{"on", 1.0, 100.0}, Case{"amount 0", 1.0, 0.0}};
    std::array<double, 3> heard{};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        auto host = PluginHost::load(KELD);
        ASSERT_TRUE(host) << host.error();
        std::vector<ParamChange> setup;
        const auto set = [&](std::string_view id, double value) {
            const auto p = (*host)->find_param(id);
            ASSERT_TRUE(p) << id;
            setup.push_back({p->id, value, 0});
        };
        for (const char* id : QUIET_SECTIONS) set(id, 0.0);
        set("micon", cases[k].on);
        set("micfrom", 1.0);  // USB condenser
        set("micto", 0.0);    // None
        set("micamt", cases[k].amount);
        ASSERT_TRUE((*host)->flush(setup));
        ASSERT_TRUE((*host)->activate(RATE, 512));
        const auto out = render(**host, input, FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        heard[k] = test::amplitude_at(std::span(out->channels[0]).last(TAIL), 5000.0, RATE);
        (*host)->deactivate();
        for (const auto& m : (*host)->misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    }
    EXPECT_NEAR(heard[0], 0.2, 0.02) << "the model off passes the tone";
    EXPECT_NEAR(20.0 * std::log10(heard[1] / heard[0]), -4.0, 1.0) << "the USB bump is taken out";
    EXPECT_NEAR(heard[2], heard[0], 1e-4) << "amount 0 leaves the tone alone";
}

}  // namespace
