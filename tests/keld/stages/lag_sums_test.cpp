// The difference function's lag sums in every form this processor runs, against the plain sums of
// squared differences in order of the samples, to the bit.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "keld/dsp/instruction_set.h"
#include "keld/stages/tuner/lag_sums.h"

namespace keld {
namespace {

// Lists only forms this processor can execute, as calling another would stop the test with an
// illegal instruction. The fused form needs both AVX2 and FMA. Without AVX2 the baseline alone is
// tested.
std::vector<LagSumsForm> forms_here() {
    std::vector<LagSumsForm> forms{LagSumsForm::BASELINE};
    if (processor_has_avx2()) forms.push_back(LagSumsForm::AVX2);
    __builtin_cpu_init();
    if (processor_has_avx2() && __builtin_cpu_supports("fma")) forms.push_back(LagSumsForm::AVX2_FMA);
    return forms;
}

const char* form_name(LagSumsForm form) {
    switch (form) {
        case LagSumsForm::BASELINE:
            return "baseline";
        case LagSumsForm::AVX2:
            return "AVX2";
        case LagSumsForm::AVX2_FMA:
            return "AVX2 with fused multiply-adds";
    }
    return "?";
}

TEST(LagSums, EveryFormGivesThePlainSumsToTheBit) {
    struct Case {
        const char* what;
        std::uint64_t window, tau;
        float scale;
        bool zeros;  // every other sample +0 or -0: differences of signed zeros
    };
    // At scale 1e18 a difference stays below 2e18, so 48 squares sum to less than 1.92e38 and
    // still fit a float. At 1e-20 the squares are subnormal, which would expose a form that
    // flushes them to zero.
    constexpr std::array cases{
        Case{"a hop's part", 96, 1, 0.5f, false},  Case{"an odd window", 97, 40, 0.5f, false},
        Case{"one sample", 1, 300, 0.5f, false},   Case{"no samples", 0, 5, 0.5f, false},
        Case{"large values", 48, 7, 1e18f, false}, Case{"tiny values", 48, 7, 1e-20f, false},
        Case{"signed zeros", 64, 3, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last sample read is at window - 1 + tau + LAG_LANES - 1, so this length covers the
        // highest lag.
        std::vector<float> f(c.window + c.tau + LAG_LANES);
        std::uint32_t r = 0x2545f491u;
        for (std::size_t i = 0; i < f.size(); ++i) {
            r = r * 1664525u + 1013904223u;
            const float x = (static_cast<float>(r >> 8) * 0x1p-23f - 1.0f) * c.scale;
            // Zeros sit at even places. With tau 3 the odd lanes have even lags, so there zeros of
            // either sign are subtracted from each other.
            f[i] = c.zeros && i % 2 == 0 ? ((r >> 3) & 1 ? -0.0f : 0.0f) : x;
        }
        LagSums want{};
        for (std::size_t k = 0; k < LAG_LANES; ++k) {
            for (std::uint64_t i = 0; i < c.window; ++i) {
                const float e = f[i] - f[i + c.tau + k];
                want[k] += e * e;
            }
        }
        for (const LagSumsForm form : forms_here()) {
            SCOPED_TRACE(form_name(form));
            const LagSums got = lag_sums_in(form, f.data(), c.window, c.tau);
            // Comparing bit patterns tells +0 from -0, which float equality would not.
            for (std::size_t k = 0; k < LAG_LANES; ++k)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k]))
                    << "lag " << k;
        }
    }
}

}  // namespace
}  // namespace keld
