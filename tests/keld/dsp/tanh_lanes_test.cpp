#include "keld/dsp/tanh_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "keld/dsp/instruction_set.h"
#include "support/kernel_builds.h"

#pragma GCC diagnostic ignored "-Wpsabi"  // the lanes stay inside the kernel's builds

namespace keld {
namespace {

// tanh_lanes over x, eight at a time (x holds a multiple of eight), in the chosen build.
[[gnu::always_inline]] inline void tanh_over(const float* x, float* y, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; i += 8) {
        Vec8 v;
        std::memcpy(&v, x + i, sizeof v);
        v = tanh_lanes(v);
        std::memcpy(y + i, &v, sizeof v);
    }
}

// Patterns of both signs: a stride through every f32 bit pattern, NaNs with payloads among them,
// and every pattern near the bounds where the algorithm changes case (|x| = 2^-55, 2^-26, 1 and
// 22, and where expm1's reduction moves on: |2x| = ln2 / 2, 1.5 ln2 and k = 2, 23, 24, 56, 57).
std::vector<float> probes() {
    std::vector<std::uint32_t> bits;
    for (std::uint64_t b = 0; b < (1ull << 31); b += 4099) bits.push_back(static_cast<std::uint32_t>(b));
    std::vector<float> bounds{0x1p-55f,
                              0x1p-26f,
                              1.0f,
                              22.0f,
                              std::numbers::ln2_v<float> / 4.0f,
                              0.75f * std::numbers::ln2_v<float>,
                              std::numeric_limits<float>::infinity()};
    for (const float k : {2.0f, 23.0f, 24.0f, 56.0f, 57.0f})
        bounds.push_back((k - 0.5f) * std::numbers::ln2_v<float> / 2.0f);
    for (const float at : bounds) {
        const std::uint32_t b = std::bit_cast<std::uint32_t>(at);
        for (std::uint32_t d = 0; d < 2048; ++d) bits.insert(bits.end(), {b - d, b + d});
    }
    bits.insert(bits.end(), {0x7fc00000u, 0x7fa00001u, 0x7fffffffu, 0x00000001u, 0x007fffffu, 0x7f7fffffu});
    std::vector<float> x;
    for (const std::uint32_t b : bits)
        for (const std::uint32_t sign : {0u, 0x80000000u}) x.push_back(std::bit_cast<float>(b | sign));
    while (x.size() % 8 != 0) x.push_back(0.0f);
    return x;
}

TEST(TanhLanes, GivesStdTanhBitForBit) {
    const std::vector<float> x = probes();
    std::vector<float> y(x.size());
    for (const InstructionSet set : test::kernel_builds()) {
        const test::KernelBuild build(set);
        SCOPED_TRACE(test::build_name(set));
        Kernel<tanh_over>::run(x.data(), y.data(), x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(y[i]), std::bit_cast<std::uint32_t>(std::tanh(x[i])))
                << "x = " << x[i] << " (0x" << std::hex << std::bit_cast<std::uint32_t>(x[i]) << ")";
    }
}

}  // namespace
}  // namespace keld
