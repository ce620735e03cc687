// Cleanup, EQ and dynamics as the chain runs them: wiring, latency, real time and reset.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "keld/engine/chain_engine.h"
#include "keld/engine/chain_process.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

constexpr float RATE = 48000.0f;

std::vector<float> noise(std::size_t n, std::uint32_t seed = 1) {
    std::vector<float> v(n);
    for (float& s : v) s = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / (1 << 24) - 0.5f;
    return v;
}

// Every unit of the three sections at work.
Settings busy_settings() {
    Settings s{};
    s.clean_on = true;
    s.hpf = 80.0f;
    s.dehum = 50.0f;
    s.plosive = s.declick = s.breath = s.leveler = 0.5f;
    s.lev_target = -18.0f;
    s.gate_db = -50.0f;
    s.gate_range = 20.0f;
    s.gate_release = 100.0f;
    s.clean_mix = 1.0f;
    s.eq_on = true;
    s.eq_mix = 1.0f;
    for (std::size_t b = 0; b < 12; ++b)
        s.eq[b] = {.on = true,
                   .kind = b % 3,
                   .freq = 100.0f * static_cast<float>(b + 1),
                   .gain = 3.0f,
                   .q = 1.0f,
                   .dyn_on = b % 2 == 0,
                   .dyn_thr = -30.0f,
                   .dyn_range = -6.0f};
    s.dyn_on = s.comp2_on = s.mb_on = s.sm_on = s.ds_on = s.ds_smart = true;
    s.comp_thresh = s.comp2_thresh = -24.0f;
    s.comp_ratio = s.comp2_ratio = 3.0f;
    s.comp_attack = s.comp2_attack = 5.0f;
    s.comp_release = s.comp2_release = 80.0f;
    s.comp_kind = 1;
    s.comp2_kind = 4;
    s.comp_mix = s.ds_mix = 1.0f;
    s.mb = {MbBand{-20.0f, 3.0f, 1.0f}, MbBand{-20.0f, 3.0f, -1.0f}, MbBand{-20.0f, 3.0f, 2.0f}};
    s.mb_xlo = 200.0f;
    s.mb_xhi = 3000.0f;
    s.mb_attack = 10.0f;
    s.mb_release = 100.0f;
    s.mb_up = 0.5f;
    s.mb_depth = 1.0f;
    s.sm = {.amount = 0.7f, .mode = 1, .regions = {1.0f, 1.0f, 1.0f}, .xlo = 300.0f, .xhi = 3000.0f};
    s.deess = 0.7f;
    s.ds_freq = 6000.0f;
    return s;
}

TEST(ProcessingSections, SteadyBlocksAllocateNothingAndStayFinite) {
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        ChainEngine e = chain_engine_new(RATE, 0, 0);
        Settings s = busy_settings();
        s.eq_linear = linear;
        const auto in = noise(512 * 40);
        std::vector<float> l(512), r(512);
        for (std::size_t b = 0; b < 40; ++b) {
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(512 * b), 512, l.begin());
            r = l;
            const test::AllocationCounter count;
            chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
            ASSERT_EQ(count.count(), 0u) << "block " << b;
            for (float x : l) ASSERT_TRUE(std::isfinite(x));
        }
        EXPECT_GT(e.dynamics.meters.comp1_held, 0.0f);
        EXPECT_EQ(e.eq.linear_on, linear);
    }
}

TEST(ProcessingSections, LinearPhaseEqDelaysTheChainBy3072OnlyWhereTheModeAllowsIt) {
    // An impulse through the chain with the linear-phase switch off and on: the same impulse,
    // 3072 samples later in the modes that allow latency, at the same place in the others.
    const auto impulse_at = [](std::uint64_t mode, bool linear) {
        Settings s{};
        s.eq_on = true;
        s.eq_linear = linear;
        s.eq_mix = 1.0f;
        ChainEngine e = chain_engine_new(RATE, mode, 0);
        std::vector<float> l(8192, 0.0f);
        l[10] = 0.5f;
        std::vector<float> r = l;
        chain_process(e, l, r, std::nullopt, s, 120.0, std::nullopt);
        EXPECT_EQ(l, r);
        std::size_t at = 0;
        for (std::size_t i = 0; i < l.size(); ++i)
            if (std::fabs(l[i]) > std::fabs(l[at])) at = i;
        return std::pair{at, l[at]};
    };
    for (const std::uint64_t mode : {0u, 3u}) {
        SCOPED_TRACE(mode);
        const auto [plain_at, plain] = impulse_at(mode, false);
        const auto [linear_at, linear] = impulse_at(mode, true);
        EXPECT_EQ(linear_at - plain_at, mode < 3 ? 3072u : 0u);
        EXPECT_NEAR(linear, plain, 1e-4f);
    }
}

TEST(ProcessingSections, ResetSoundsLikeANewEngineWithoutAllocating) {
    const Settings s = busy_settings();
    const auto in = noise(6000, 5);
    ChainEngine used = chain_engine_new(RATE, 0, 0);
    auto l = noise(6000, 9), r = l;
    chain_process(used, l, r, std::nullopt, s, 120.0, std::nullopt);
    {
        const test::AllocationCounter count;
        chain_engine_reset(used);
        EXPECT_EQ(count.count(), 0u);
    }
    ChainEngine fresh = chain_engine_new(RATE, 0, 0);
    auto ul = in, ur = in, fl = in, fr = in;
    chain_process(used, ul, ur, std::nullopt, s, 120.0, std::nullopt);
    chain_process(fresh, fl, fr, std::nullopt, s, 120.0, std::nullopt);
    EXPECT_EQ(ul, fl);
    EXPECT_EQ(ur, fr);
}

}  // namespace
}  // namespace keld
