// The effect rack through the CLAP boundary: a slot's effect switched on by parameter changes as a
// host sends them is heard in the output; an effect whose buffers the main thread builds is heard
// from the first block after a state load, and within two blocks of a change while playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "keld_in_host.h"
#include "support/host_session.h"
#include "support/signal_measures.h"

namespace {

using namespace testhost;
using test::changes_of;

using test::keld_in_host::KELD;
using test::keld_in_host::RATE;

// Sections that would colour what this test listens for, switched off; the rack stays.
constexpr std::array SECTIONS_BUT_RACK{"c_on", "d_on", "ds_on",  "t_on",   "h_on",   "e_on",
                                       "f_on", "s_on", "dbl_on", "dly_on", "rev_on", "i_on"};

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
        for (const char* id : SECTIONS_BUT_RACK) setup.push_back(changes_of(**host, {{id, 0.0}})[0]);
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
        const auto tail = std::span(out->channels[0]).last(TAIL);
        heard[on ? 1 : 0] = {test::amplitude_at(tail, 1000.0, RATE), test::amplitude_at(tail, 1200.0, RATE)};
        (*host)->deactivate();
        for (const auto& m : (*host)->misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    }
    EXPECT_NEAR(heard[0].at_1000, 0.2, 0.02) << "the rack off passes the tone";
    EXPECT_LT(heard[0].at_1200, 0.002);
    EXPECT_LT(heard[1].at_1000, 0.01) << "the ring modulator removes the tone itself";
    EXPECT_NEAR(heard[1].at_1200, 0.1, 0.02) << "and puts its sidebands in its place";
}

// Largest magnitude of x over [from, to).
float peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

// Haas in slot 1 with the left side delayed by 40 ms (1920 samples) and its low-pass open: the left
// output stays silent for the delay, then carries the tone. Tracking mode: no section ahead of the
// rack delays the signal, so the first block's input reaches the rack in the first block.
std::vector<ParamChange> haas_setup(const PluginHost& host, double kind) {
    std::vector<ParamChange> setup;
    for (const char* id : SECTIONS_BUT_RACK) setup.push_back(changes_of(host, {{id, 0.0}})[0]);
    const auto rack = changes_of(host, {{"track", 1.0},
                                        {"rk_on", 1.0},
                                        {"rkmix", 100.0},
                                        {"rkk_1", kind},
                                        {"rko_1", 1.0},
                                        {"rkm_1", 100.0},
                                        {"rka_1", 1.0},
                                        {"rkb_1", 0.0},
                                        {"rkc_1", 1.0},
                                        {"rkd_1", 0.5},
                                        {"rke_1", 0.5},
                                        {"rkf_1", 0.5}});
    setup.insert(setup.end(), rack.begin(), rack.end());
    return setup;
}

Audio tone(std::uint64_t frames) {
    Audio input = audio_silence(RATE, 2, frames);
    for (auto& ch : input.channels)
        for (std::size_t i = 0; i < frames; ++i)
            ch[i] = static_cast<float>(
                0.2 * std::sin(2.0 * std::numbers::pi * 500.0 * static_cast<double>(i) / RATE));
    return input;
}

TEST(KeldRack, AnEffectWithBuffersIsHeardFromTheFirstBlockAfterAStateLoad) {
    constexpr double HAAS = 5.0;
    std::vector<std::uint8_t> saved;
    {
        auto source = PluginHost::load(KELD);
        ASSERT_TRUE(source) << source.error();
        ASSERT_TRUE((*source)->flush(haas_setup(**source, HAAS)));
        auto state = (*source)->save_state();
        ASSERT_TRUE(state) << state.error();
        saved = *state;
    }
    constexpr std::uint64_t FRAMES = 8192;
    for (const bool active_first : {false, true}) {
        SCOPED_TRACE(active_first ? "loaded into an active instance" : "loaded before activation");
        auto host = PluginHost::load(KELD);
        ASSERT_TRUE(host) << host.error();
        if (active_first) {
            ASSERT_TRUE((*host)->activate(RATE, 512));
            ASSERT_TRUE(render(**host, tone(512), 512, {}));
        }
        ASSERT_TRUE((*host)->load_state(saved));
        if (!active_first) {
            ASSERT_TRUE((*host)->activate(RATE, 512));
        }
        const auto out = render(**host, tone(FRAMES), FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        const auto& left = out->channels[0];
        const auto& right = out->channels[1];
        const std::size_t latency = (*host)->latency().value_or(0);
        ASSERT_LT(latency, 2048u);
        EXPECT_GT(peak(right, latency + 2048, FRAMES), 0.1f);
        EXPECT_LT(peak(left, 0, latency + 1800), 1e-3f) << "the delayed side is silent from the first sample";
        EXPECT_GT(peak(left, latency + 2400, FRAMES), 0.1f) << "then carries the tone";
        (*host)->deactivate();
        for (const auto& m : (*host)->misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    }
}

TEST(KeldRack, AnEffectWithBuffersChosenWhilePlayingIsHeardWithinTwoBlocks) {
    // The change lands in the block at 4096; that block asks for the buffers, the host's main-thread
    // callback after it builds them and the next block (from 4608) runs the effect on them.
    constexpr std::uint64_t FRAMES = 12288, CHANGE = 4096, TAKEN = CHANGE + 512;
    auto host = PluginHost::load(KELD);
    ASSERT_TRUE(host) << host.error();
    ASSERT_TRUE((*host)->flush(haas_setup(**host, 0.0)));
    ASSERT_TRUE((*host)->activate(RATE, 512));
    auto change = changes_of(**host, {{"rkk_1", 5.0}});
    change[0].sample = CHANGE;
    const auto out = render(**host, tone(FRAMES), FRAMES, change);
    ASSERT_TRUE(out) << out.error();
    const auto& left = out->channels[0];
    const auto& right = out->channels[1];
    // The rack sits after the sections that delay the chain, so its change shows at once.
    EXPECT_GT(peak(left, CHANGE - 1024, CHANGE), 0.1f) << "an empty slot passes the tone";
    EXPECT_LT(peak(left, TAKEN + 200, TAKEN + 1800), 1e-3f) << "the Haas delay runs from fresh buffers";
    EXPECT_GT(peak(right, TAKEN + 200, TAKEN + 1800), 0.1f);
    EXPECT_GT(peak(left, TAKEN + 2400, FRAMES), 0.1f);
    (*host)->deactivate();
    for (const auto& m : (*host)->misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
}

}  // namespace
