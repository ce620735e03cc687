// The vocal take the factory bank is heard with, and the verdict on what comes back: silent,
// clipping and non-finite output, with the plug-in's latency between the take and the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "host/preset_audition.h"
#include "host/signal.h"

namespace {

using namespace testhost;

double rms_dbfs(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double{x[i]} * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(to - from));
}

TEST(VocalTake, SungPhraseAtItsLevel) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const auto phrase = static_cast<std::size_t>(3.86 * rate);
        const VocalTake take = vocal_take(rate, 2, 2 * phrase);
        const auto& left = take.audio.channels[0];
        EXPECT_EQ(left, take.audio.channels[1]);
        EXPECT_NEAR(rms_dbfs(left, 0, phrase), VOCAL_TAKE_RMS_DBFS, 0.01);
        EXPECT_NEAR(rms_dbfs(left, phrase, 2 * phrase), VOCAL_TAKE_RMS_DBFS, 0.01) << "the phrase repeats";
        EXPECT_LT(std::ranges::max(left, {}, [](float v) { return std::abs(v); }), 0.708f)
            << "3 dB of headroom";
        const auto voiced = std::ranges::count(take.voiced, 1) / 2;  // in one phrase
        EXPECT_GT(voiced, static_cast<std::ptrdiff_t>(0.4 * phrase));
        EXPECT_LT(voiced, static_cast<std::ptrdiff_t>(0.7 * phrase));
        // Between the vowels the breaths and "s" bursts still sound.
        double unvoiced = 0.0;
        for (std::size_t i = 0; i < phrase; ++i)
            if (take.voiced[i] == 0) unvoiced += double{left[i]} * left[i];
        EXPECT_GT(10.0 * std::log10(unvoiced / static_cast<double>(phrase - voiced)), -45.0);
    }
    EXPECT_EQ(vocal_take(48000, 1, 5000).audio.channels[0], vocal_take(48000, 1, 5000).audio.channels[0]);
    EXPECT_EQ(signal_generate("voice", 48000, 1, 5000)->channels[0],
              vocal_take(48000, 1, 5000).audio.channels[0]);
}

TEST(VocalTake, VowelsArePitched) {
    // The first vowel (0.30 s in) has reached A3, 220 Hz, after its glide and before its
    // vibrato: the strongest period between 150 and 400 Hz is 220 Hz's.
    constexpr double RATE = 48000;
    const VocalTake take = vocal_take(RATE, 1, 48000);
    const auto& x = take.audio.channels[0];
    const auto from = static_cast<std::size_t>(0.395 * RATE), to = static_cast<std::size_t>(0.445 * RATE);
    std::size_t best_lag = 0;
    double best = -1.0;
    for (auto lag = static_cast<std::size_t>(RATE / 400); lag <= static_cast<std::size_t>(RATE / 150);
         ++lag) {
        double r = 0.0;
        for (std::size_t i = from; i < to; ++i) r += double{x[i]} * x[i - lag];
        if (r > best) best = r, best_lag = lag;
    }
    EXPECT_NEAR(static_cast<double>(best_lag), RATE / 220.0, 1.0);
    EXPECT_TRUE(std::all_of(take.voiced.begin() + static_cast<std::ptrdiff_t>(from),
                            take.voiced.begin() + static_cast<std::ptrdiff_t>(to),
                            [](auto v) { return v == 1; }));
}

// Output of 2 channels, 2000 frames: a sine of `amplitude` over the take's voiced frames
// 200..999 delayed by `delay`, then the extras.
struct JudgeCase {
    std::string_view name;
    double amplitude;
    std::size_t delay, latency;
    double ceiling_dbfs;
    double at_ceiling = 0;                                // share of voiced frames set to the ceiling
    std::optional<std::pair<std::size_t, float>> sample;  // one more sample (frame, value)
    bool silent = false, clips = false, non_finite = false;
};

TEST(AuditionJudge, SilentClippingAndNonFiniteOutput) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const float minus_1_db = static_cast<float>(std::pow(10.0, -1.0 / 20.0));
    const std::array cases{
        JudgeCase{"clean", 0.25, 0, 0, 0},
        JudgeCase{"quiet but heard", 0.002, 0, 0, 0},
        JudgeCase{"silent", 0.0005, 0, 0, 0, 0, {}, true},
        JudgeCase{"heard after the latency", 0.25, 800, 800, 0},
        JudgeCase{"latency ignored: the voiced part is silent", 0.25, 800, 0, 0, 0, {}, true},
        JudgeCase{"over 0 dBFS outside the voiced part", 0.25, 0, 0, 0, 0, {{1500, -1.01f}}, false, true},
        JudgeCase{"over the ceiling", 0.25, 0, 0, -1, 0, {{500, 0.95f}}, false, true},
        JudgeCase{"at the ceiling once", 0.25, 0, 0, -1, 0, {{500, minus_1_db}}},
        JudgeCase{"4 % at the ceiling", 0.25, 0, 0, -1, 0.04},
        JudgeCase{"6 % at the ceiling", 0.25, 0, 0, -1, 0.06, {}, false, true},
        JudgeCase{"6 % at 0 dBFS without a limiter", 0.25, 0, 0, 0, 0.06, {}, false, true},
        JudgeCase{"not finite", 0.25, 0, 0, 0, 0, {{700, NaN}}, false, false, true},
    };
    std::vector<std::uint8_t> voiced(2000, 0);
    std::fill(voiced.begin() + 200, voiced.begin() + 1000, 1);
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        Audio out = audio_silence(48000, 2, 2000);
        const auto at_ceiling = static_cast<std::size_t>(c.at_ceiling * 800);
        for (auto& ch : out.channels) {
            for (std::size_t i = 200; i < 1000; ++i)
                ch[i + c.delay] = static_cast<float>(c.amplitude * std::sin(0.05 * static_cast<double>(i)));
            for (std::size_t k = 0; k < at_ceiling; ++k)
                ch[300 + k] = static_cast<float>(std::pow(10.0, c.ceiling_dbfs / 20.0));
            if (c.sample) ch[c.sample->first] = c.sample->second;
        }
        const AuditionVerdict v = audition_judge(out, voiced, c.latency, c.ceiling_dbfs);
        EXPECT_EQ(v.silent, c.silent);
        EXPECT_EQ(v.clips, c.clips);
        EXPECT_EQ(v.non_finite, c.non_finite);
        EXPECT_EQ(v.flagged(), c.silent || c.clips || c.non_finite);
    }
}

}  // namespace
