// The effect rack through the CLAP boundary: a slot's effect switched on by parameter changes as a
// host sends them is heard in the output.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"

namespace {

using namespace testhost;

constexpr char KELD[] = ZT_KELD_CLAP;
constexpr double RATE = 48000;

// Sections that would colour what this test listens for, switched off; the rack stays.
constexpr std::array QUIET_SECTIONS{"c_on", "d_on", "ds_on",  "t_on",   "h_on",   "e_on",
                                    "f_on", "s_on", "dbl_on", "dly_on", "rev_on", "i_on"};

std::vector<ParamChange> changes_of(const PluginHost& host,
                                    std::initializer_list<std::pair<std::string_view, double>> values) {
    std::vector<ParamChange> changes;
    for (const auto& [id, value] : values) {
        const auto p = host.find_param(id);
        if (!p) {
            ADD_FAILURE() << "no parameter " << id;
            continue;
        }
        changes.push_back({p->id, value, 0});
    }
    return changes;
}

// Amplitude of the `hz` component of the last `n` samples.
double amplitude_at(const std::vector<float>& x, double hz, std::size_t n) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = x.size() - n; i < x.size(); ++i) {
        const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / RATE;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

TEST(KeldRack, ARingModulatorSwitchedOnInSlotOneIsHeard) {
    // Ring Mod with Freq at 0.5 (a 200 Hz sine carrier) and no LFO turns a 1000 Hz tone into
    // 800 Hz and 1200 Hz at half its level each, leaving no 1000 Hz.
    constexpr std::uint64_t FRAMES = 48000, TAIL = 24000;
    Audio input = audio_silence(RATE, 2, FRAMES);
    for (auto& ch : input.channels)
        for (std::size_t i = 0; i < FRAMES; ++i)
            ch[i] = static_cast<float>(
                0.2 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / RATE));
    struct Heard {
        double at_1000, at_1200;
    };
    std::array<Heard, 2> heard{};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        auto host = PluginHost::load(KELD);
        ASSERT_TRUE(host) << host.error();
        std::vector<ParamChange> setup;
        for (const char* id : QUIET_SECTIONS) setup.push_back(changes_of(**host, {{id, 0.0}})[0]);
        const auto rack = changes_of(**host, {{"rk_on", on ? 1.0 : 0.0},
                                              {"rkmix", 100.0},
                                              {"rkk_1", 2.0},
                                              {"rko_1", 1.0},
                                              {"rkm_1", 100.0},
                                              {"rka_1", 0.5},
                                              {"rkb_1", 0.0},
                                              {"rkd_1", 0.5},
                                              {"rke_1", 0.5},
                                              {"rkf_1", 0.5}});
        setup.insert(setup.end(), rack.begin(), rack.end());
        ASSERT_TRUE((*host)->flush(setup));
        ASSERT_TRUE((*host)->activate(RATE, 512));
        const auto out = render(**host, input, FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        for (const auto& ch : out->channels) {
            for (float x : ch) ASSERT_TRUE(std::isfinite(x));
        }
        heard[on ? 1 : 0] = {amplitude_at(out->channels[0], 1000.0, TAIL),
                             amplitude_at(out->channels[0], 1200.0, TAIL)};
        (*host)->deactivate();
        for (const auto& m : (*host)->misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    }
    EXPECT_NEAR(heard[0].at_1000, 0.2, 0.02) << "the rack off passes the tone";
    EXPECT_LT(heard[0].at_1200, 0.002);
    EXPECT_LT(heard[1].at_1000, 0.01) << "the ring modulator removes the tone itself";
    EXPECT_NEAR(heard[1].at_1200, 0.1, 0.02) << "and puts its sidebands in its place";
}

}  // namespace
