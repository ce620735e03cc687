// The eight reads of a grain stretch side by side, in each build of the kernel and where they are
// runs of the ring or not, against read_at() and taps_at() one at a time.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "keld/stages/tuner/grain_reads.h"
#include "support/kernel_builds.h"

namespace keld {
namespace {

std::uint32_t bits(float x) {
    return std::bit_cast<std::uint32_t>(x);
}

std::vector<float> noisy_ring() {
    std::vector<float> ring(TUNER_RING);
    std::uint32_t r = 0x9e3779b9u;
    for (float& x : ring) {
        r = r * 1664525u + 1013904223u;
        x = static_cast<float>(r >> 8) * 0x1p-23f - 1.0f;
    }
    return ring;
}

TEST(GrainLanesRead, GivesWhatTheReadsOneAtATimeGive) {
    struct Case {
        const char* what;
        double first, mark, a;
        float formant;
    };
    constexpr std::array cases{
        Case{"inside the ring", 100.0, 103.37, 5000.25, 1.0f},
        Case{"negative positions", -20.0, -16.6, -3.7, 0.7f},
        Case{"across the ring's end", 32760.0, 32764.1, 32766.5, 1.45f},
        Case{"whole positions", 40.0, 44.0, 1000.0, 1.0f},
        Case{"far from 0, ring index from the low bits", 1e9, 1e9 + 0.123, 1e12 + 0.75, 0.84f},
        Case{"just inside the range", -100.0, -96.5, -0x1p51 + 64.0, 1.3f},
        // At the formant factor 1 the taps are mostly runs of the ring; these are not.
        Case{"steps of one up to the ring's last sample", 100.0, 100.5, 32759.0, 1.0f},
        Case{"steps of one across the ring's end", 32755.0, 32757.25, 32762.5, 1.0f},
        // The offsets 1 - 1e-9 .. round to whole floats, lane 0's to just below 0: its floor
        // lies two below lane 1's.
        Case{"an offset rounded to whole", 100.0, 100.0 + 1e-9, 1000.0, 1.0f},
    };
    const std::vector<float> ring = noisy_ring();
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            GrainLanes l;
            ASSERT_TRUE(grain_lanes_read(ring.data(), c.first, c.mark, c.a, c.formant, l));
            for (std::size_t k = 0; k < GRAIN_LANES; ++k) {
                SCOPED_TRACE(k);
                const float off = static_cast<float>(c.first + static_cast<double>(k) - c.mark);
                const ReadAt r = read_at(c.a + static_cast<double>(off * c.formant));
                const Taps q = taps_at(ring.data(), r.i);
                EXPECT_EQ(bits(l.off[k]), bits(off));
                EXPECT_EQ(bits(l.t[k]), bits(r.t));
                EXPECT_EQ(bits(l.q0[k]), bits(q.q0));
                EXPECT_EQ(bits(l.q1[k]), bits(q.q1));
                EXPECT_EQ(bits(l.q2[k]), bits(q.q2));
                EXPECT_EQ(bits(l.q3[k]), bits(q.q3));
            }
        }
    }
}

TEST(GrainLanesRead, LeavesPositionsPastItsRangeToTheReadsOneAtATime) {
    const std::vector<float> ring = noisy_ring();
    GrainLanes l;
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        EXPECT_FALSE(grain_lanes_read(ring.data(), 0.0, 0.0, 0x1p51, 1.0f, l));
        EXPECT_FALSE(grain_lanes_read(ring.data(), 0.0, 0.0, -0x1p52, 1.0f, l));
        EXPECT_FALSE(
            grain_lanes_read(ring.data(), 0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0f, l));
        EXPECT_FALSE(
            grain_lanes_read(ring.data(), 0.0, 0.0, std::numeric_limits<double>::infinity(), 1.0f, l));
    }
}

}  // namespace
}  // namespace keld
