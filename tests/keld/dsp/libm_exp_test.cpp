#include "keld/dsp/libm_exp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "support/kernel_builds.h"

namespace keld {
namespace {

// exp_run over `x` in place of each value's std::exp: the first argument whose bits differ, or
// none. Runs of 4093 (a prime) leave a partial vector at each run's end.
void expect_as_std_exp(const std::vector<float>& x) {
    constexpr std::size_t RUN = 4093;
    std::vector<float> y = x;
    for (std::size_t from = 0; from < y.size(); from += RUN)
        exp_run(std::span(y).subspan(from, std::min(RUN, y.size() - from)));
    for (std::size_t k = 0; k < x.size(); ++k) {
        const float want = std::exp(x[k]);
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(y[k])) << x[k];
            continue;
        }
        ASSERT_EQ(std::bit_cast<std::uint32_t>(y[k]), std::bit_cast<std::uint32_t>(want))
            << "exp(" << x[k] << ") bits 0x" << std::hex << std::bit_cast<std::uint32_t>(x[k]);
    }
}

// Every 509th bit pattern (all signs, exponents, infinities and NaNs among them), and every float
// of a binade where the sections' gains live, -2 to -1: each table slot sees every mantissa.
std::vector<float> arguments() {
    std::vector<float> x;
    for (std::uint64_t b = 0; b <= 0xffffffffu; b += 509)
        x.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
    const std::uint32_t from = std::bit_cast<std::uint32_t>(-1.0f);
    for (std::uint32_t b = from; b < from + (1u << 23); ++b) x.push_back(std::bit_cast<float>(b));
    for (const float edge :
         {0.0f, -0.0f, 88.0f, 88.72283f, 88.72284f, -87.33654f, -103.97208f, -103.97209f,
          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()})
        x.push_back(edge);
    return x;
}

TEST(LibmExp, GivesStdExpBitForBitInEachBuild) {
    const std::vector<float> x = arguments();
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        expect_as_std_exp(x);
    }
}

}  // namespace
}  // namespace keld
