/*
 * Runs synthetic signals through the noise and room removers and checks their latency, resets,
 * gain range and delay. update_restore_latency comes before any audio: it fits the
 * SpectralProcessor's frame to the rate and settings and writes the latency to the caller's
 * variable. restore_sample then takes one sample and returns one, while the tests read the
 * processor's gains and frame count directly.
 */
#include "keld/stages/repair/restoration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "test_signals.h"

namespace keld {
namespace {

TEST(Restoration, LatencyIsOneFrameMinusOneWhileOn) {
    struct Case {
        float rate;
        bool fast;
        std::uint64_t latency, hop;
    };
    // The frame is latency + 1 and the hop a quarter of it: 1024 and 256 at 48000 Hz. It doubles
    // with the rate to stay near 21 ms, and fast halves it to 512.
    constexpr std::array cases{Case{44100.0f, false, 1023, 256}, Case{48000.0f, false, 1023, 256},
                               Case{48000.0f, true, 511, 128}, Case{96000.0f, false, 2047, 512},
                               Case{192000.0f, false, 4095, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        SpectralProcessor p = spectral_processor_new(c.rate);
        std::uint64_t latency = 0;
        RestoreSettings s{.noise = true, .fast = c.fast};
        update_restore_latency(p, latency, s, true);
        EXPECT_EQ(latency, c.latency);
        EXPECT_EQ(p.hop, c.hop);
        update_restore_latency(p, latency, s, false);  // tracking modes pause it
        EXPECT_EQ(latency, 0u);
        // With no remover on there is nothing to wait for, so the latency is 0 even though the
        // last argument allows processing.
        s.noise = false;
        update_restore_latency(p, latency, s, true);
        EXPECT_EQ(latency, 0u);
    }
}

TEST(Restoration, SwitchingOnOrChangingTheFrameResetsWhatWasLearnt) {
    SpectralProcessor p = spectral_processor_new(48000.0f);
    std::uint64_t latency = 0;
    RestoreSettings s{.noise = true, .noise_amt = 0.5f, .room = true, .room_size = 1.0f};
    update_restore_latency(p, latency, s, true);
    // 4800 samples hold 18 whole hops of 256, enough to pass the check for more than 10 frames.
    for (float x : test_signal::noise(4800, 0.1f)) restore_sample(p, s, x);
    const std::uint64_t learnt = p.frames;
    ASSERT_GT(learnt, 10u);
    s.room = false;  // one remover still on: nothing resets
    update_restore_latency(p, latency, s, true);
    EXPECT_EQ(p.frames, learnt);
    // Halving the frame from 1024 to 512 doubles the bin spacing, so anything learnt per bin no
    // longer lines up.
    s.fast = true;
    update_restore_latency(p, latency, s, true);
    EXPECT_EQ(p.frames, 0u);
    EXPECT_EQ(p.n, 512u);
}

TEST(Restoration, GainsStayBetweenTheFloorsAndOne) {
    SpectralProcessor p = spectral_processor_new(48000.0f);
    std::uint64_t latency = 0;
    const RestoreSettings s{
        .noise = true, .noise_amt = 0.0f, .room = true, .room_amt = 0.0f, .room_size = 3.0f};
    update_restore_latency(p, latency, s, true);
    // Noise, then a burst and its silence: both removers get to work.
    auto in = test_signal::noise(24000, 0.01f);
    const auto burst = test_signal::sine(700.0f, 48000.0f, 4800, 0.5f);
    in.insert(in.end(), burst.begin(), burst.end());
    const auto tail = test_signal::noise(9600, 0.01f, 3);
    in.insert(in.end(), tail.begin(), tail.end());
    // Each factor is one remover's floor at amount 0. Gains multiply, so a bin cut by both can
    // reach 0.631 x 0.708 = 0.447 but no lower.
    const float lowest = std::pow(10.0f, -4.0f / 20.0f) * std::pow(10.0f, -3.0f / 20.0f);  // about -7 dB
    float seen = 1.0f;
    for (float x : in) {
        restore_sample(p, s, x);
        // Both ends are included: a 1024-sample frame has 513 bins, from DC to half the rate.
        for (std::size_t b = 0; b <= p.n / 2; ++b) {
            ASSERT_GE(p.applied[b], lowest * 0.999f);
            ASSERT_LE(p.applied[b], 1.0f + 1e-6f);
            seen = std::min(seen, p.applied[b]);
        }
    }
    // 0.6 lies below either floor alone (0.631 and 0.708), so some bin must have been cut by both
    // removers at once.
    EXPECT_LT(seen, 0.6f);  // the removers did act
    // The reading is what the last frame's gains did to its level.
    EXPECT_GE(p.gain_reading, lowest * 0.999f);
    EXPECT_LT(p.gain_reading, 1.0f);
}

TEST(Restoration, UntouchedSignalComesOutDelayedAndListenHearsAboutSilence) {
    // A steady sine under the room remover at amount 0: no bin ever falls to its decayed past, so
    // every gain stays 1.
    const RestoreSettings s{.room = true, .room_amt = 0.0f, .room_size = 0.5f};
    const auto in = test_signal::sine(1000.0f, 48000.0f, 36000, 0.5f);
    for (const bool listen : {false, true}) {
        SCOPED_TRACE(listen);
        // A new processor for each mode, so the second pass doesn't start with the first one's
        // power history.
        SpectralProcessor p = spectral_processor_new(48000.0f);
        std::uint64_t latency = 0;
        RestoreSettings st = s;
        st.listen = listen;
        update_restore_latency(p, latency, st, true);
        ASSERT_EQ(latency, 1023u);
        std::vector<float> out(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = restore_sample(p, st, in[i]);
        float worst = 0.0f;
        // Once the onset has left the power history.
        for (std::size_t i = 12000; i < in.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - (listen ? 0.0f : in[i - 1023])));
        // Normal output must equal the input 1023 samples earlier. Listen plays what was removed,
        // which is nothing here, so it must be silent.
        EXPECT_LT(worst, 1e-4f);
        // The reading follows the gains and not the output, so it stays at 1 even when listen
        // gives silence.
        EXPECT_NEAR(p.gain_reading, 1.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace keld
