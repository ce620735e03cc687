#include "keld/stages/space/auto_throw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;

// Sung (a 220 Hz tone) for each span's seconds when `voiced`, else silence.
struct Span {
    float seconds;
    bool voiced;
};

struct Heard {
    std::uint32_t phrases = 0;
    float peak = 0.0f;
    bool indicator = false;
};

Heard sing(const std::vector<Span>& spans, std::uint8_t mode, std::uint32_t every = 1) {
    AutoThrow t = auto_throw_new(RATE);
    Heard h;
    std::uint64_t i = 0;
    for (const Span& s : spans) {
        const auto n = static_cast<std::uint64_t>(s.seconds * RATE);
        for (std::uint64_t k = 0; k < n; ++k, ++i) {
            const float x =
                s.voiced ? 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f * i / RATE) : 0.0f;
            const StereoSample y = autothrow_process(
                t, {.detector = x, .x = {x, x}, .mode = mode, .level = 1.0f, .every = every, .echo_s = 0.3f});
            h.peak = std::max({h.peak, std::fabs(y.left), std::fabs(y.right)});
            h.indicator = h.indicator || t.indicator;
        }
    }
    h.phrases = t.phrases;
    return h;
}

TEST(AutoThrow, OnlyPhrasesOfAtLeastAThirdOfASecondEndedBySilenceThrow) {
    struct Case {
        std::string_view name;
        std::vector<Span> spans;
        std::uint32_t phrases;
        bool thrown;
    };
    const std::vector<Case> cases{
        {"one second phrase", {{1.0f, true}, {2.0f, false}}, 1, true},
        {"0.2 s phrase", {{0.2f, true}, {2.0f, false}}, 0, false},  // with its 30 ms release under 0.3 s
        {"short phrases with short gaps",
         {{0.25f, true}, {0.08f, false}, {0.25f, true}, {2.0f, false}},
         1,
         true},
        {"a 0.08 s gap is no phrase end",
         {{1.0f, true}, {0.08f, false}, {1.0f, true}, {0.08f, false}, {0.2f, true}},
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Heard h = sing(c.spans, 3);
        EXPECT_EQ(h.phrases, c.phrases);
        EXPECT_EQ(h.indicator, c.thrown);
        if (c.thrown) {
            EXPECT_GT(h.peak, 0.05f);
        } else {
            EXPECT_EQ(h.peak, 0.0f);
        }
    }
}

TEST(AutoThrow, EveryNthPhraseAndModeOffThrowNothingElse) {
    const std::vector<Span> two{{1.0f, true}, {1.0f, false}, {1.0f, true}, {2.0f, false}};
    EXPECT_TRUE(sing(two, 1, 0).indicator);  // every 0 counts as 1
    const std::vector<Span> one{{1.0f, true}, {2.0f, false}};
    EXPECT_FALSE(sing(one, 1, 2).indicator);  // the first of every two phrases is left alone
    const Heard off = sing(one, 0);
    EXPECT_EQ(off.peak, 0.0f);
    EXPECT_FALSE(off.indicator);
}

TEST(AutoThrow, RunsWithoutAllocating) {
    AutoThrow t = auto_throw_new(RATE);
    test::AllocationCounter counter;
    for (int i = 0; i < 96000; ++i) {
        const float x = i < 48000 ? 0.5f * std::sin(0.03f * i) : 0.0f;
        const StereoSample y = autothrow_process(t, {.detector = x, .x = {x, x}, .mode = 3, .level = 1.0f});
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
    }
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace keld
