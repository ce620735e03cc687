#include "keld/editor/frame/cpu_meter_bars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace keld {
namespace {

TEST(CpuMeterBars, SmallLoadsScaleAgainstOnePercentAndTheLargestFillsItsBar) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    const std::vector<float> small{0.5f, 0.2f, NaN, -3.0f};
    const float s = cpu_meter_scale(small);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(cpu_bar_fill(0.5f, s), 0.5f);
    EXPECT_EQ(cpu_bar_fill(-3.0f, s), 0.0f);
    EXPECT_EQ(cpu_bar_fill(NaN, s), 0.0f);

    const std::vector<float> busy{30.0f, 15.0f, 3.0f};
    const float b = cpu_meter_scale(busy);
    EXPECT_EQ(b, 30.0f);
    EXPECT_EQ(cpu_bar_fill(30.0f, b), 1.0f);
    EXPECT_EQ(cpu_bar_fill(15.0f, b), 0.5f);

    const std::vector<float> runaway{INF, 2.0f};
    EXPECT_EQ(cpu_bar_fill(2.0f, cpu_meter_scale(runaway)), 0.0f);
    EXPECT_EQ(cpu_bar_fill(INF, cpu_meter_scale(runaway)), 0.0f);  // inf / inf: not a number
    EXPECT_EQ(CPU_GROUP_CAPTIONS[3], "Tune+Harm");
}

}  // namespace
}  // namespace keld
