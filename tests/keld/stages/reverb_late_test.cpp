// The late lines, in each build of their kernel, against a plain form: one ring per line, a sample
// at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "keld/stages/space/reverb_late.h"
#include "stage_signals.h"
#include "support/kernel_builds.h"

namespace keld {
namespace {

// One line of `length` samples: returns the sample written `length` samples ago, then keeps x.
struct PlainLine {
    std::vector<float> ring;
    std::size_t at = 0;
    float swap(float x) {
        const float y = ring[at];
        ring[at] = x;
        at = (at + 1) % ring.size();
        return y;
    }
};

// The combs and all-passes as the classic form writes them.
struct PlainLate {
    std::array<PlainLine, COMB_LINES> combs;
    std::array<PlainLine, ALLPASS_LINES> allpasses;
    std::array<float, COMB_LINES> store{};

    explicit PlainLate(const ReverbLate& late) {
        for (std::size_t k = 0; k < COMB_LINES; ++k) combs[k].ring.assign(late.comb_length[k], 0.0f);
        for (std::size_t a = 0; a < ALLPASS_LINES; ++a)
            allpasses[a].ring.assign(late.allpass_length[a], 0.0f);
    }

    StereoSample tick(float x_l, float x_r, float g, float d) {
        std::array<float, 2> side{};
        for (std::size_t s = 0; s < 2; ++s) {
            float v = 0.0f;
            for (std::size_t k = 8 * s; k < 8 * s + 8; ++k) {
                const float o = combs[k].ring[combs[k].at];
                store[k] = d * store[k] + (1.0f - d) * o;
                combs[k].swap(g * store[k] + (s == 0 ? x_l : x_r));
                v += o;
            }
            for (std::size_t a = 4 * s; a < 4 * s + 4; ++a) {
                const float b = allpasses[a].ring[allpasses[a].at];
                allpasses[a].swap(0.5f * b + v);
                v = b - v;
            }
            side[s] = v;
        }
        return {side[0], side[1]};
    }
};

TEST(ReverbLate, RunsGiveThePlainFormBitForBit) {
    // Rates whose shortest line is below a group of eight, a little above it, and the usual one;
    // sizes at both ends of the table; runs of one, of a few and longer than the shortest line.
    struct Case {
        float rate, size;
    };
    constexpr std::array cases{Case{400, 1.0f}, Case{700, 0.28f}, Case{3000, 1.0f}, Case{48000, 2.1f},
                               Case{48000, 0.28f}};
    constexpr std::array<std::size_t, 6> RUNS{1, 7, 64, 3, 200, 13};
    constexpr std::size_t LEN = 12000;
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.rate << " Hz, size " << c.size);
            ReverbLate late = reverb_late_new(c.rate, 2.1f, 1.2f);
            reverb_late_resize(late, c.size, std::min(c.size, 1.2f));
            PlainLate plain(late);
            test_signals::Noise noise;
            std::vector<float> in_l(LEN), in_r(LEN);
            for (std::size_t i = 0; i < LEN; ++i) {
                in_l[i] = i < LEN / 2 ? noise.next(0.5f) : 0.0f;
                in_r[i] = i < LEN / 2 ? noise.next(0.5f) : 0.0f;
            }
            std::vector<StereoSample> out(LEN);
            for (std::size_t i = 0, r = 0; i < LEN; ++r) {
                const std::size_t n = std::min(RUNS[r % RUNS.size()], LEN - i);
                reverb_late_run(late, &in_l[i], &in_r[i], 0.84f, 0.2f, &out[i], n);
                i += n;
            }
            for (std::size_t i = 0; i < LEN; ++i) {
                const StereoSample want = plain.tick(in_l[i], in_r[i], 0.84f, 0.2f);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i].left), std::bit_cast<std::uint32_t>(want.left))
                    << "at " << i;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i].right),
                          std::bit_cast<std::uint32_t>(want.right))
                    << "at " << i;
            }
        }
    }
}

}  // namespace
}  // namespace keld
