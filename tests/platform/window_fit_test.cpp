#include "platform/window_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace platform {
namespace {

TEST(ScaleFit, LowersTheWantedScaleOnlyToAUsableFit) {
    struct Case {
        const char* name;
        std::optional<float> host;
        float user;
        std::uint32_t height;
        ScreenMetrics screen;
        float want;
    };
    const std::array cases{
        // wanted 0.9 x 144/96 = 1.35; fit (1040 - 90 x 1.5) / 954
        Case{"fits the work area", {}, 0.9f, 954, {144, 1040}, (1040.0f - 135.0f) / 954.0f},
        Case{"fit above wanted", {}, 0.9f, 954, {144, 1440}, 1.35f},
        Case{"tiny work area", {}, 0.9f, 954, {144, 200}, 1.35f},
        Case{"tiny work area, tiny window", {}, 0.9f, 1, {144, 200}, 1.35f},
        Case{"no work area", {}, 0.9f, 954, {144, std::nullopt}, 1.35f},
        Case{"DPI 40 counts as 96", {}, 1.0f, 954, {40, 3000}, 1.0f},
        Case{"host scale wins over DPI", 2.0f, 1.0f, 954, {96, 5000}, 2.0f},
        Case{"fit of 0.3 or less is not used", {}, 1.0f, 954, {96, 376}, 1.0f},
        Case{"NaN host scale counts as none", NAN, 1.0f, 954, {96, 5000}, 1.0f},
        Case{"zero window height", {}, 1.0f, 0, {96, 1000}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(fit_scale_to_work_area(c.host, c.user, c.height, c.screen), c.want);
    }
    EXPECT_NEAR(fit_scale_to_work_area({}, 0.9f, 954, {144, 1040}), 0.9486f, 1e-4f);
}

TEST(ScaleFit, HostSizeRoundsAndHolds) {
    EXPECT_EQ(window_size_for_host({1240, 954}, 0.9f), (WindowSize{1116, 859}));
    EXPECT_EQ(window_size_for_host({1240, 954}, 1.8f),
              (WindowSize{2232, 1717}));                                // host scale 2: physical pixels
    EXPECT_EQ(window_size_for_host({3, 1}, 0.5f), (WindowSize{2, 1}));  // halves away from zero
    EXPECT_EQ(window_size_for_host({4294967295u, 10}, 2.0f), (WindowSize{4294967295u, 20}));
    EXPECT_EQ(window_size_for_host({100, 100}, NAN), (WindowSize{0, 0}));
}

}  // namespace
}  // namespace platform
