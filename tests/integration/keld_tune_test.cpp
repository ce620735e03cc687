// The tuner through the CLAP boundary: a slightly mistuned sung-like tone comes out on the key
// with the latency the plug-in reports being the tuner's row, and with tune switched off the
// tuner only delays, by that same latency.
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
#include "host/signal.h"
#include "keld_in_host.h"
#include "support/host_session.h"
#include "support/signal_measures.h"

namespace {

using namespace testhost;
using test::changes_of;
using test::expect_well_behaved;

using test::keld_in_host::KELD;
using test::keld_in_host::RATE;
// Oversamplers of tone, FX and output (16 each), the 1.5 ms limiter look-ahead and the true-peak
// guard (16 + 24) at 48 kHz.
constexpr std::uint32_t CHAIN_LATENCY = 3 * 16 + 72 + 40;
constexpr std::uint32_t STUDIO_TUNER = 1673;

// Every section but tune off, so that only the tuner moves the pitch.
constexpr std::array OTHER_SECTIONS{"c_on", "d_on",   "ds_on",  "h_on",   "e_on", "f_on",
                                    "s_on", "dbl_on", "dly_on", "rev_on", "i_on", "rk_on"};

// A loaded plug-in with tune alone, C major, fastest full correction, in a latency row.
std::unique_ptr<PluginHost> tune_only_keld(bool tune_on, double latency_mode = 0.0) {
    auto host = PluginHost::load(KELD);
    if (!host) {
        ADD_FAILURE() << host.error();
        return nullptr;
    }
    std::vector<ParamChange> changes = changes_of(**host, {{"t_on", tune_on ? 1.0 : 0.0},
                                                           {"latmode", latency_mode},
                                                           {"key", 0.0},
                                                           {"scale", 1.0},
                                                           {"speed", 100.0},
                                                           {"amt", 100.0},
                                                           {"human", 0.0},
                                                           {"tmix", 100.0}});
    for (const char* id : OTHER_SECTIONS) changes.push_back(changes_of(**host, {{id, 0.0}})[0]);
    if (!(*host)->flush(changes) || !(*host)->activate(RATE, 512)) {
        ADD_FAILURE() << "flush or activate failed";
        return nullptr;
    }
    return std::move(*host);
}

// A fundamental with two falling harmonics, as a held sung vowel, or a plain sine.
Audio sung_tone(double hz, std::uint64_t frames, bool harmonics = true) {
    const double h = harmonics ? 1.0 : 0.0;
    Audio a = audio_silence(RATE, 2, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double ph = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / RATE;
        const auto x = static_cast<float>(
            0.25 * (std::sin(ph) + h * (0.5 * std::sin(2 * ph) + 0.25 * std::sin(3 * ph))));
        for (auto& ch : a.channels) ch[i] = x;
    }
    return a;
}

TEST(KeldTune, MistunedToneComesOutOnTheKeyWithTheTunerLatency) {
    constexpr std::uint64_t FRAMES = 48000;
    struct Case {
        double hz;
        bool harmonics;
    };
    for (const Case c : {Case{452.0, false}, Case{452.0, true}, Case{430.0, true}}) {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz" << (c.harmonics ? " with harmonics" : " sine"));
        auto host = tune_only_keld(true);
        ASSERT_TRUE(host);
        EXPECT_EQ(host->latency().value_or(0), CHAIN_LATENCY + STUDIO_TUNER);
        const auto out = render(*host, sung_tone(c.hz, FRAMES, c.harmonics), FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        for (const auto& ch : out->channels)
            EXPECT_NEAR(
                1200.0 * std::log2(test::measured_hz(std::span(ch).subspan(FRAMES / 2), RATE) / 440.0), 0.0,
                5.0)
                << "A in C major";
        host->deactivate();
        expect_well_behaved(*host);
    }
}

TEST(KeldTune, TuneOffDelaysByItsRowAndChangesNothingElse) {
    // With tune off each latency row reports its tuner latency, and the three outputs are the same
    // signal, each shifted by exactly the difference of the reported latencies.
    constexpr std::uint64_t FRAMES = 24000;
    constexpr std::array<std::uint32_t, 3> ROWS{1673, 1115, 711};
    const Audio in = sung_tone(452.0, FRAMES);
    std::array<std::vector<float>, 3> outs;
    std::array<std::uint32_t, 3> latencies{};
    for (std::size_t row = 0; row < ROWS.size(); ++row) {
        SCOPED_TRACE(row);
        auto host = tune_only_keld(false, static_cast<double>(row));
        ASSERT_TRUE(host);
        latencies[row] = host->latency().value_or(0);
        EXPECT_EQ(latencies[row], CHAIN_LATENCY + ROWS[row]) << "switching tune off keeps the latency";
        const auto out = render(*host, in, FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        outs[row] = out->channels[0];
        host->deactivate();
        expect_well_behaved(*host);
    }
    for (std::size_t row = 1; row < ROWS.size(); ++row) {
        SCOPED_TRACE(row);
        const std::size_t shift = latencies[0] - latencies[row];
        double worst = 0.0;
        for (std::size_t i = 0; i + shift < FRAMES; ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(outs[0][i + shift] - outs[row][i])));
        EXPECT_LT(worst, 1e-6);
    }
}

// The vocal take in C major at retune speed 100 and 80: while it sings B3 (its vibrato within
// 60 cents of it), no frame of the output is nearer A#3 than B3, and none lies further than 35
// cents from a note of the scale. The pitches are read every 5 ms, the output's a reported latency
// after the input's.
TEST(KeldTune, VocalTakeOnBStaysOnTheScale) {
    const auto frames = static_cast<std::size_t>(8.0 * RATE);
    const VocalTake take = vocal_take(RATE, 2, frames);
    const auto note_at = [](std::span<const float> x, std::size_t at) {
        return 69.0 + 12.0 * std::log2(test::pitch_at(x, at, RATE, 180.0, 340.0) / 440.0);
    };
    constexpr std::array C_MAJOR{0, 2, 4, 5, 7, 9, 11};
    for (const double speed : {100.0, 80.0}) {
        SCOPED_TRACE(::testing::Message() << "speed " << speed);
        auto host = tune_only_keld(true);
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->flush(changes_of(*host, {{"speed", speed}})));
        const std::size_t latency = host->latency().value_or(0);
        const auto out = render(*host, take.audio, frames, {});
        ASSERT_TRUE(out) << out.error();
        std::size_t frames_on_b = 0, a_sharp = 0, off_scale = 0;
        for (std::size_t at = 6000; at + latency + 1024 < frames; at += 240) {
            // Whole frames of a sung vowel whose pitch stayed within 60 cents of B3 for the 100 ms
            // before and the frame itself (not a glide from another note passing by).
            if (!std::all_of(take.voiced.begin() + static_cast<std::ptrdiff_t>(at - 512),
                             take.voiced.begin() + static_cast<std::ptrdiff_t>(at + 512),
                             [](auto v) { return v != 0; }))
                continue;
            bool near_b = true;
            for (std::size_t edge = at - 4800; edge <= at + 480 && near_b; edge += 480)
                near_b = std::fabs(note_at(take.audio.channels[0], edge) - 59.0) <= 0.6;
            if (!near_b) continue;
            ++frames_on_b;
            const double got = note_at(out->channels[0], at + latency);
            if (got < 58.5) ++a_sharp;
            double nearest = 12.0;
            for (int n = 55; n <= 64; ++n)
                if (std::ranges::find(C_MAJOR, n % 12) != C_MAJOR.end())
                    nearest = std::min(nearest, std::fabs(got - n));
            if (nearest > 0.35) ++off_scale;
        }
        EXPECT_GT(frames_on_b, 50u);
        EXPECT_EQ(a_sharp, 0u) << "of " << frames_on_b << " frames nearer A#3 than B3";
        EXPECT_EQ(off_scale, 0u) << "of " << frames_on_b << " frames off the scale";
        host->deactivate();
    }
}

}  // namespace
