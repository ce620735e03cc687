// The stem delay over a chunk against a push and a read per sample: the same bits whether it runs
// the ring or skips it, and whether it looks at a chunk of +0 or is told it is one, across
// stretches of +0 longer than the ring, -0 and a changing delay.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "keld/engine/stem_delay.h"

namespace keld {
namespace {

TEST(StemDelay, ChunksMatchAPushAndAReadPerSample) {
    struct Case {
        const char* name;
        std::size_t chunk;
        std::uint64_t delay;
        bool told;  // the writer says which chunks hold only +0
    };
    constexpr std::array cases{Case{"one-sample chunks", 1, 0, false},
                               Case{"short delay", 64, 3, false},
                               Case{"delay near the ring's length", 16, 60, false},
                               Case{"odd chunks", 77, 17, false},
                               Case{"odd chunks, silent ones told", 77, 17, true},
                               Case{"short chunks, silent ones told", 8, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StemDelay fast = stem_delay_new(62);  // a ring of 64
        DelayRing plain = delay_ring_new(62);
        // Sound, -0, stretches of +0 shorter and longer than the ring, a lone sample between.
        struct Stretch {
            std::size_t length;
            float value;  // NaN: sound
        };
        constexpr float SOUND = std::numeric_limits<float>::quiet_NaN();
        constexpr std::array pattern{Stretch{100, SOUND}, Stretch{30, -0.0f}, Stretch{200, 0.0f},
                                     Stretch{50, SOUND},  Stretch{40, 0.0f},  Stretch{1, 1e-30f},
                                     Stretch{300, 0.0f}};
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> level(-1.0f, 1.0f);
        std::vector<float> signal;
        for (int repeat = 0; repeat < 8; ++repeat)
            for (const Stretch& st : pattern)
                for (std::size_t i = 0; i < st.length; ++i)
                    signal.push_back(std::isnan(st.value) ? level(rng) : st.value);
        std::uint64_t skipped = 0;
        for (std::size_t at = 0; at + c.chunk <= signal.size(); at += c.chunk) {
            std::vector<float> lane(signal.begin() + static_cast<std::ptrdiff_t>(at),
                                    signal.begin() + static_cast<std::ptrdiff_t>(at + c.chunk));
            std::vector<float> want(lane.size());
            const bool silent_in =
                std::ranges::all_of(lane, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; });
            for (std::size_t i = 0; i < lane.size(); ++i) {
                delay_ring_push(plain, lane[i]);
                want[i] = delay_ring_at(plain, c.delay + 1);
            }
            const std::uint64_t pos = fast.ring.pos;
            const bool silent = stem_delay_run(fast, lane, c.delay, c.told && silent_in);
            skipped += fast.ring.pos == pos;
            bool zeros = true;
            for (std::size_t i = 0; i < lane.size(); ++i) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(lane[i]), std::bit_cast<std::uint32_t>(want[i]))
                    << "sample " << at + i;
                zeros &= std::bit_cast<std::uint32_t>(want[i]) == 0;
            }
            ASSERT_EQ(silent, zeros) << "chunk at " << at;
        }
        EXPECT_GT(skipped, 0u) << "long silences leave the ring alone";
    }
}

TEST(StemDelay, ClearedDelayIsSilentAtOnce) {
    StemDelay d = stem_delay_new(100);
    std::vector<float> lane(32, 0.5f);
    EXPECT_FALSE(stem_delay_run(d, lane, 10));
    stem_delay_clear(d);
    std::vector<float> quiet(32, 0.0f);
    const std::uint64_t pos = d.ring.pos;
    EXPECT_TRUE(stem_delay_run(d, quiet, 10));
    EXPECT_EQ(d.ring.pos, pos) << "a cleared ring needs no pushes of silence";
}

}  // namespace
}  // namespace keld
