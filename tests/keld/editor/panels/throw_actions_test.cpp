#include <gtest/gtest.h>

#include "keld/editor/panels/throw_actions.h"

namespace keld {
namespace {

TEST(ThrowActions, PanelLabel) {
    struct Case {
        std::int64_t a;
        bool hold;
        const char* want;
    };
    for (const auto c :
         {Case{0, false, "THROW: OFF"}, Case{-1, true, "THROW: HOLD"}, Case{1, true, "AUTO: ECHO"},
          Case{2, false, "AUTO: WASH"}, Case{3, false, "AUTO: BOTH"}, Case{7, false, "AUTO: BOTH"}}) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(throw_panel_label(c.a, c.hold), c.want);
    }
}

TEST(ThrowActions, EchoTapFromTheSecondTap) {
    std::vector<double> taps;
    EXPECT_EQ(echo_tap_ms(taps, 10.0), std::nullopt) << "the first tap only records";
    EXPECT_FLOAT_EQ(*echo_tap_ms(taps, 10.5), 500.0f);
    EXPECT_FLOAT_EQ(*echo_tap_ms(taps, 11.1), 550.0f) << "the average of the intervals";
    std::vector<double> slow;
    (void)echo_tap_ms(slow, 0.0);
    EXPECT_FLOAT_EQ(*echo_tap_ms(slow, 1.2), 1200.0f);
    EXPECT_EQ(echo_tap_ms(slow, 3.7), std::nullopt) << "2.5 s after the last tap a new measurement starts";
    EXPECT_EQ(slow, (std::vector<double>{3.7}));
}

}  // namespace
}  // namespace keld
