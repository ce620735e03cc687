#include "keld/dsp/span_peak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace keld {
namespace {

float plain_peak(float held, std::span<const float> x) {
    for (const float v : x) held = std::max(held, std::fabs(v));
    return held;
}

TEST(SpanPeak, GivesWhatTheOneAtATimeLoopGives) {
    // Lengths around the sixteen compared side by side, the peak in every position (the vector
    // lanes and the tail), NaN samples, and a held value above or below the samples.
    constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float held;
        float nan_every;  // 0: no NaN samples
    };
    constexpr std::array cases{Case{"from zero", 0.0f, 0.0f}, Case{"held above", 9.0f, 0.0f},
                               Case{"NaN samples", 0.0f, 5.0f}, Case{"negative zero held", -0.0f, 0.0f},
                               Case{"NaN held", NAN_F, 0.0f}};
    for (const Case& c : cases) {
        for (std::size_t n = 0; n <= 50; ++n) {
            for (std::size_t at = 0; at < std::max<std::size_t>(n, 1); ++at) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << n << " samples, peak at " << at);
                std::vector<float> x(n);
                for (std::size_t k = 0; k < n; ++k)
                    x[k] = (k % 2 ? -0.01f : 0.01f) * static_cast<float>(k % 7);
                if (n > 0) x[at] = -3.0f;
                if (c.nan_every > 0.0f)
                    for (std::size_t k = 0; k < n; k += static_cast<std::size_t>(c.nan_every)) x[k] = NAN_F;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(span_peak(c.held, x)),
                          std::bit_cast<std::uint32_t>(plain_peak(c.held, x)));
            }
        }
    }
}

}  // namespace
}  // namespace keld
