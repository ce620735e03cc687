// The output pass end to end: unity at neutral settings, the ceiling under heavy overload, and
// recovery from a section that emits non-finite samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "keld/engine/chain_frame.h"
#include "keld/engine/chain_latency.h"
#include "keld/engine/chain_process.h"
#include "keld/engine/gain.h"

namespace keld {
namespace {

constexpr float RATE = 48000.0f;

std::vector<float> noise(std::size_t n, float amplitude, std::uint32_t seed = 7) {
    std::vector<float> v(n);
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = amplitude * (static_cast<float>(seed >> 8) / static_cast<float>(1 << 23) - 1.0f);
    }
    return v;
}

Settings wet() {
    Settings s;
    s.mix = 1.0f;
    return s;
}

TEST(OutputPass, NeutralGainsAreExactlyUnity) {
    // Mode 4 has no latency: at 0 dB everywhere, with clipper and limiter idle below their knees,
    // the output is the input bit for bit.
    Settings s = wet();
    s.input_db = s.output_db = s.ceiling = s.clip_push = 0.0f;
    s.lim_on = s.clip_on = s.true_peak = true;
    s.lim_release = 50.0f;
    ChainEngine e = chain_engine_new(RATE, 4, 0);
    const auto x = noise(4096, 0.4f);
    auto l = x, r = x;
    chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
    EXPECT_EQ(l, x);
    EXPECT_EQ(r, x);
    EXPECT_EQ(e.meters.limiter_gr, 0.0f);
    EXPECT_EQ(e.meters.clip_gr, 0.0f);
}

TEST(OutputPass, NoiseTwelveDecibelsOverFullScaleNeverPassesTheCeiling) {
    struct Case {
        std::uint64_t mode;
        bool true_peak, clip;
    };
    const std::array cases{Case{0, false, false}, Case{0, true, false},  Case{0, true, true},
                           Case{1, true, false},  Case{4, false, false}, Case{4, true, true}};
    for (const Case c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " true peak " << c.true_peak << " clip " << c.clip);
        Settings s = wet();
        s.lim_on = true;
        s.true_peak = c.true_peak;
        s.clip_on = c.clip;
        s.ceiling = -1.0f;
        s.lim_release = 80.0f;
        ChainEngine e = chain_engine_new(RATE, c.mode, 0);
        const float ceiling = db_to_gain(s.ceiling);
        float peak = 0.0f;
        for (int block = 0; block < 20; ++block) {
            auto l = noise(1024, 4.0f, 11 + block);  // +12 dB over full scale
            auto r = l;
            chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
            for (std::size_t i = 0; i < l.size(); ++i)
                peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        }
        EXPECT_LE(peak, ceiling);
        EXPECT_GT(peak, 0.95f * ceiling);
        if (c.clip) {
            EXPECT_GT(e.meters.clip_gr, 6.0f) << "the clipper takes the overload first";
        } else {
            EXPECT_GT(e.meters.limiter_gr, 6.0f);
        }
    }
}

// A stand-in for the sections: the EQ place emits NaN and infinities in the first block only.
struct Poison {
    std::size_t block = 0;
    void operator()(ChainEngine&, SectionId id, SampleRecord& r, const SectionContext& ctx) const {
        if (block != 0 || id != section::EQ) return;
        constexpr float INF = std::numeric_limits<float>::infinity();
        if (ctx.index % 50 == 3) r.left = r.right = std::numeric_limits<float>::quiet_NaN();
        if (ctx.index % 50 == 4) r.left = INF, r.right = -INF;
    }
};

TEST(OutputPass, NonFiniteSectionOutputNeverReachesTheHostAndTheChainRecovers) {
    struct Case {
        std::uint64_t mode;
        bool limiter;
    };
    for (const Case c : {Case{0, true}, Case{0, false}, Case{4, true}, Case{4, false}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " limiter " << c.limiter);
        Settings s = wet();
        s.lim_on = c.limiter;
        s.ms_side_air = 3.0f;  // a recursive unit in the output pass
        ChainEngine bad = chain_engine_new(RATE, c.mode, 0), good = chain_engine_new(RATE, c.mode, 0);
        constexpr std::size_t BLOCK = 1024;
        Poison poison;
        const Poison clean{.block = 1};
        for (poison.block = 0; poison.block < 3; ++poison.block) {
            const auto x = noise(BLOCK, 0.3f, 5 + static_cast<std::uint32_t>(poison.block));
            auto l = x, r = x, l2 = x, r2 = x;
            chain_process_with(bad, l, r, std::nullopt, s, 120.0, std::nullopt, poison);
            chain_process_with(good, l2, r2, std::nullopt, s, 120.0, std::nullopt, clean);
            for (std::size_t i = 0; i < BLOCK; ++i)
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]))
                    << "block " << poison.block << " at " << i;
            if (poison.block == 0) continue;
            // One block later the output plays the signal again, not silence and not a held fault.
            EXPECT_GT(frame::peak_of(l, BLOCK), 0.1f) << "block " << poison.block;
            if (poison.block == 2) {
                for (std::size_t i = BLOCK / 2; i < BLOCK; ++i) ASSERT_NEAR(l[i], l2[i], 0.05f) << i;
            }
        }
        EXPECT_TRUE(std::isfinite(bad.meters.momentary));
    }
}

}  // namespace
}  // namespace keld
