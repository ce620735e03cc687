// The test host's signals: made block by block they are sample for sample what one call makes
// (a live run and a render hear the same input), a chord holds its three notes, and a spec the
// host cannot make is refused with what it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

#include "host/signal.h"

namespace {

using namespace testhost;

constexpr double RATE = 48000;

TEST(SignalSource, BlockByBlockEqualsAllAtOnce) {
    constexpr std::size_t FRAMES = 3 * 48000 + 123, BLOCK = 256;  // past a whole voice phrase
    for (const std::string_view spec : {"voice", "noise", "sine:440", "chord:A3:min", "silence"}) {
        SCOPED_TRACE(spec);
        const auto whole = signal_generate(spec, RATE, 2, FRAMES);
        ASSERT_TRUE(whole) << whole.error();
        auto source = SignalSource::make(spec, RATE);
        ASSERT_TRUE(source) << source.error();
        std::array<std::vector<float>, 2> block{std::vector<float>(BLOCK), std::vector<float>(BLOCK)};
        for (std::size_t at = 0; at < FRAMES; at += BLOCK) {
            const std::size_t n = std::min(BLOCK, FRAMES - at);
            const std::array<std::span<float>, 2> channels{std::span(block[0]).first(n),
                                                           std::span(block[1]).first(n)};
            source->fill(channels);
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(channels[c][i], whole->channels[c][at + i])
                        << "channel " << c << ", sample " << at + i;
        }
    }
}

// The chord's energy sits at its three notes: A3 minor is A3, C4 and E4.
TEST(SignalSource, ChordHoldsItsTriad) {
    const auto chord = signal_generate("chord:A3:min", RATE, 1, 48000);
    ASSERT_TRUE(chord);
    const auto& x = chord->channels[0];
    const auto level_at = [&](double hz) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / RATE;
            re += x[i] * std::cos(w);
            im += x[i] * std::sin(w);
        }
        return 2 * std::hypot(re, im) / static_cast<double>(x.size());
    };
    for (const double hz : {220.0, 261.626, 329.628}) EXPECT_NEAR(level_at(hz), 0.5 / 3, 0.01) << hz << " Hz";
    EXPECT_LT(level_at(277.183), 0.01) << "no major third";
    float peak = 0.0f;
    for (const float v : x) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 0.5f) << "the chord peaks where one sine does";
}

TEST(SignalSource, RefusesWhatItCannotMake) {
    for (const std::string_view spec : {"sine:0", "sine:24000", "sine:440Hz", "chord:H3:maj", "chord:A3",
                                        "chord:A3:dim", "chord:C9:maj", "pink"}) {
        SCOPED_TRACE(spec);
        const auto s = SignalSource::make(spec, RATE);
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find(spec), std::string::npos) << s.error();
    }
}

}  // namespace
