// The harmony bus: where a voice's pan puts it, the lead level while harmonies sing, and the
// stems that match the bus.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "keld/stages/tuner/harmony.h"
#include "keld/stages/tuner/harmony_run.h"
#include "keld/stages/tuner/scale_notes.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

struct Rendered {
    double left = 0.0, right = 0.0;  // peaks of the bus
    double stem_left = 0.0, stem_right = 0.0;
    float lead_level = 1.0f;
};

Rendered render_voice(float pan, float lead_level, bool voice_on) {
    Settings s{};
    s.tune.enabled = true;
    s.tune.mask = scale_note_mask(0, 1);
    s.tune.speed = 100.0f;
    s.tune.amount = 1.0f;
    s.tune.harm_enabled = voice_on;
    s.tune.harm[0] = {.on = voice_on, .interval = 4, .level = 1.0f, .scale = OptionalBool::False};
    s.harm_pan[0] = pan;
    s.harm_mix = s.harm_sec = 1.0f;
    s.harm_lead = lead_level;
    TunerState tuner = tuner_state_new(RATE, 1);
    HarmonyBus h = harmony_bus_new(RATE);
    StereoSpreader spreader = spreader_new(RATE);
    harmony_block(h, s, 0.0, 0);
    Rendered out;
    for (std::size_t i = 0; i < 24000; ++i) {
        const double ph = 2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / RATE;
        const float y = tuner_process(tuner, 0.3f * static_cast<float>(std::sin(ph)), s.tune);
        const HarmonyOut o = harmony_tick(h, s, tuner, y, 1.0f, spreader, 1.0f, 0.0f);
        out.left = std::max(out.left, std::fabs(static_cast<double>(o.bus.left)));
        out.right = std::max(out.right, std::fabs(static_cast<double>(o.bus.right)));
        out.stem_left = std::max(out.stem_left, std::fabs(static_cast<double>(h.stems[0].left)));
        out.stem_right = std::max(out.stem_right, std::fabs(static_cast<double>(h.stems[0].right)));
    }
    out.lead_level = h.lead_level;
    return out;
}

TEST(HarmonyBus, PanPutsAVoiceOnOneSideWithEqualPowerBetween) {
    struct Case {
        float pan;
        double left_share;  // of the voice's power
    };
    constexpr std::array cases{Case{-1.0f, 1.0}, Case{0.0f, 0.5}, Case{1.0f, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("pan {}", c.pan));
        const Rendered r = render_voice(c.pan, 1.0f, true);
        const double l2 = r.stem_left * r.stem_left, r2 = r.stem_right * r.stem_right;
        ASSERT_GT(l2 + r2, 0.01);
        EXPECT_NEAR(l2 / (l2 + r2), c.left_share, 1e-4);
        if (c.pan == -1.0f) {
            EXPECT_EQ(r.right, 0.0) << "the right channel of the bus stays silent";
            EXPECT_EQ(r.stem_right, 0.0);
        }
    }
}

TEST(HarmonyBus, VoiceDelayReadsTheVoiceThatManySamplesBack) {
    // 0.05 ms and below read the voice undelayed; 1 ms is 48 samples back at 48 kHz.
    struct Case {
        float ms;
        std::size_t samples;
    };
    constexpr std::array cases{Case{0.05f, 0}, Case{1.0f, 48}, Case{10.0f, 480}};
    Settings s{};
    s.tune.enabled = s.tune.harm_enabled = true;
    s.tune.harm[0] = {.on = true, .interval = 0, .level = 1.0f};
    s.harm_mix = s.harm_sec = 1.0f;
    TunerState tuner = tuner_state_new(RATE, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} ms", c.ms));
        s.harm_delay_ms[0] = c.ms;
        HarmonyBus h = harmony_bus_new(RATE);
        StereoSpreader spreader = spreader_new(RATE);
        harmony_block(h, s, 0.0, 0);
        // A silent stretch first, longer than the voice's ring: the ring may skip +0 samples,
        // and must still read them back as the voice's past.
        tuner.harm_out[0] = 0.0f;
        for (std::size_t i = 0; i < 40000; ++i) harmony_tick(h, s, tuner, 0.0f, 1.0f, spreader, 1.0f, 0.0f);
        std::vector<float> voice(40000, 0.0f), stem(40000, 0.0f);
        for (std::size_t i = 0; i < 2000; ++i) {
            tuner.harm_out[0] = std::sin(0.01f * static_cast<float>(i));
            harmony_tick(h, s, tuner, 0.0f, 1.0f, spreader, 1.0f, 0.0f);
            voice.push_back(tuner.harm_out[0]);
            stem.push_back(h.stems[0].left);
        }
        const float centre = std::cos(std::numbers::pi_v<float> / 4.0f);  // pan 0
        for (std::size_t i = 40000 - c.samples; i < stem.size(); ++i)
            ASSERT_NEAR(stem[i], voice[i - c.samples] * centre, 1e-6f) << i;
    }
}

TEST(HarmonyBus, LeadLevelFollowsSingingVoices) {
    EXPECT_NEAR(render_voice(0.0f, 0.25f, true).lead_level, 0.25f, 1e-4f);
    const Rendered silent = render_voice(0.0f, 0.25f, false);
    EXPECT_EQ(silent.lead_level, 1.0f) << "no voice on: the lead keeps its level";
    EXPECT_EQ(silent.left + silent.right, 0.0);
}

TEST(HarmonyBus, TailPlaysOutAfterTheVoicesStop) {
    // The bus delay still holds the voice when the voice goes off: it plays out, then dies away
    // (to exact silence where the host flushes denormals to zero).
    constexpr std::uint64_t BUS_DELAY = 2400;
    Settings s{};
    s.tune.enabled = s.tune.harm_enabled = true;
    s.tune.harm[0] = {.on = true, .interval = 0, .level = 1.0f};
    s.harm_mix = s.harm_sec = 1.0f;
    TunerState tuner = tuner_state_new(RATE, 2);
    HarmonyBus h = harmony_bus_new(RATE);
    StereoSpreader spreader = spreader_new(RATE);
    harmony_block(h, s, 0.0, BUS_DELAY);
    for (std::size_t i = 0; i < 4800; ++i) {
        tuner.harm_out[0] = std::sin(0.05f * static_cast<float>(i));
        harmony_tick(h, s, tuner, 0.0f, 1.0f, spreader, 1.0f, 0.0f);
    }
    s.tune.harm[0].on = false;
    s.tune.harm_enabled = false;
    tuner.harm_out = {};
    double tail = 0.0, late = 0.0;
    for (std::size_t block = 0; block < 200; ++block) {
        harmony_block(h, s, 0.0, BUS_DELAY);
        for (std::size_t i = 0; i < 512; ++i) {
            const HarmonyOut o = harmony_tick(h, s, tuner, 0.0f, 1.0f, spreader, 1.0f, 0.0f);
            const double peak = std::max(std::fabs(o.bus.left), std::fabs(o.bus.right));
            if (block * 512 + i < BUS_DELAY) tail = std::max(tail, peak);
            if (block >= 100) late = std::max(late, peak);
        }
    }
    EXPECT_GT(tail, 0.1) << "the delayed voice plays out";
    EXPECT_LT(late, 1e-30) << "then silence";
}

TEST(HarmonyBus, RestRunsGiveWhatTicksGive) {
    // harmony_rest_run over runs of uneven length against harmony_tick one sample at a time, the
    // tuner's voices silent: the leads, lead level, stems and reduction bit for bit where it takes
    // the run, and nothing changed where it declines, which it must do exactly where a tick would
    // take the full path (a level below 0 or not finite, a spreader that has heard something, a
    // width or balance that is not finite). The lead level at its target (1, or a level a block
    // left it at), gliding to it, and one step short of it, where the glide adds nothing.
    constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF_F = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        bool tune_on = true;
        float lead_level = 1.0f, lead_target = 1.0f;
        std::size_t odd_at = 0;  // where gain takes `odd`; 0 for none
        float odd = 1.0f;
        bool heard = false;
        float width = 1.0f;
        bool rests = true;
    };
    const std::array cases{
        Case{.name = "tune off, lead gliding", .tune_on = false, .lead_level = 0.4f},
        Case{.name = "at rest, lead at its level"},
        Case{.name = "at rest, lead held at 0.6", .lead_level = 0.6f, .lead_target = 0.6f},
        Case{.name = "at rest, lead gliding", .lead_level = 0.4f},
        Case{.name = "at rest, lead a step short", .lead_level = std::nextafter(1.0f, 0.0f)},
        Case{.name = "a gain of 0", .odd_at = 6, .odd = 0.0f},
        Case{.name = "a gain of -0", .odd_at = 6, .odd = -0.0f},
        Case{.name = "a gain below 0", .odd_at = 6, .odd = -1e-30f, .rests = false},
        Case{.name = "a NaN gain", .odd_at = 9, .odd = NAN_F, .rests = false},
        Case{.name = "an infinite gain", .odd_at = 2, .odd = INF_F, .rests = false},
        Case{.name = "a gain overflowing the mix", .odd_at = 3, .odd = 3e38f, .rests = false},
        Case{.name = "spreader heard", .heard = true, .rests = false},
        Case{.name = "width NaN", .width = NAN_F, .rests = false},
    };
    const TunerState tuner = tuner_state_new(RATE, 1);
    for (const Case& c : cases) {
        for (const std::size_t n : {1u, 3u, 4u, 7u, 8u, 13u, 64u, 255u}) {
            SCOPED_TRACE(fmt::format("{}, {} samples", c.name, n));
            Settings s{};
            s.tune.enabled = s.tune.harm_enabled = c.tune_on;
            s.harm_mix = 2.0f;
            s.harm_sec = 0.75f;
            HarmonyBus h = harmony_bus_new(RATE);
            harmony_block(h, s, 0.0, 0);
            ASSERT_TRUE(h.resting);
            h.lead_level = c.lead_level;
            h.lead_target = c.lead_target;
            h.bus.gain_reduction_db = -3.0f;
            StereoSpreader spreader = spreader_new(RATE);
            spreader.heard = c.heard;
            std::vector<float> lead(n), gain(n, 0.5f);
            for (std::size_t k = 0; k < n; ++k) lead[k] = std::sin(0.7f * static_cast<float>(k)) - 0.25f;
            const bool placed = c.odd_at != 0 && c.odd_at < n;
            if (placed) gain[c.odd_at] = c.odd;
            const bool rests = c.rests || (c.odd_at != 0 && !placed);  // an odd gain past the end is none

            HarmonyBus ticked = harmony_bus_new(RATE);
            harmony_block(ticked, s, 0.0, 0);
            ticked.lead_level = c.lead_level;
            ticked.lead_target = c.lead_target;
            ticked.bus.gain_reduction_db = -3.0f;
            StereoSpreader ticked_spreader = spreader;
            std::vector<float> want(n);
            for (std::size_t k = 0; k < n; ++k)
                want[k] =
                    harmony_tick(ticked, s, tuner, lead[k], gain[k], ticked_spreader, c.width, 0.0f).lead;
            EXPECT_EQ(ticked.resting, rests || !c.tune_on)
                << "a tick takes the full path where the run declines";

            std::vector<float> got = lead;
            ASSERT_EQ(harmony_rest_run(h, s, got, gain, spreader, c.width, 0.0f), rests);
            if (!rests) {
                EXPECT_EQ(got, lead);
                EXPECT_EQ(h.lead_level, c.lead_level);
                EXPECT_EQ(h.bus.gain_reduction_db, -3.0f);
                continue;
            }
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(h.lead_level),
                      std::bit_cast<std::uint32_t>(ticked.lead_level));
            EXPECT_EQ(h.bus.gain_reduction_db, ticked.bus.gain_reduction_db);
            for (std::size_t v = 0; v < HARMONY_VOICES; ++v) {
                EXPECT_EQ(h.stems[v].left, 0.0f);
                EXPECT_EQ(h.stems[v].right, 0.0f);
            }
        }
    }
}

}  // namespace
}  // namespace keld
