/*
 * Calls the helpers that build parameter specs with sample arguments and reads the result
 * directly: range, step, unit, flags and text function. No parameter object is made, so to_text
 * returns the bare text and the unit is checked as a separate field.
 */
#include "keld/params/param_builders.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

TEST(ParamBuilders, HzParamTakesTheStrongSkewOnlyAboveARatioOf100) {
    // The ratio is maximum over minimum. 10 to 1000 is exactly 100 and keeps the weaker
    // 0.35355338, which is 2 to the power -1.5. 20 to 20000 is 1000 and gets 0.25.
    EXPECT_EQ(hz_param("a", 100, 10, 1000).range.factor, 0.35355338f);
    EXPECT_EQ(hz_param("b", 200, 20, 20000).range.factor, 0.25f);
    EXPECT_EQ(hz_param("c", 300, 60, 2000).range.factor, 0.35355338f);
    EXPECT_EQ(hz_param("d", 300, 60, 2000).range.kind, fw::RangeKind::Skewed);
    EXPECT_EQ(hz_param("e", 300, 60, 2000).unit, " Hz");
}

TEST(ParamBuilders, BuildersFixRangeStepUnitAndText) {
    const auto db = db_param("Input", 0, -24, 24);
    EXPECT_EQ(db.step, 0.1f);
    EXPECT_EQ(db.unit, " dB");
    EXPECT_EQ(db.to_text(0), "+0.0");
    // An empty from_text means the spec brings no reader of its own for typed text.
    EXPECT_FALSE(db.from_text);

    const auto pct = pct_param("Mix", 100);
    EXPECT_EQ(pct.range.min, 0);
    EXPECT_EQ(pct.range.max, 100);
    // The text rounds to whole percent, so 99.5 already reads as 100.
    EXPECT_EQ(pct.to_text(99.5f), "100");

    const auto width = width_param("Cleanup Mix Width");
    EXPECT_EQ(width.range.kind, fw::RangeKind::SymmetricSkewed);
    EXPECT_EQ(width.range.centre, 100);
    EXPECT_EQ(width.range.factor, 1);
    EXPECT_EQ(width.default_value, 100);
    EXPECT_EQ(width.to_text(300), "W300");

    EXPECT_EQ(ms_param("Release", 60, 5, 500).range.factor, SKEW_2_POW_M1_5);
    // An absent step means a continuous range, which differs from the step of 1 that the next
    // builder sets.
    EXPECT_FALSE(wide_pct_param("Width").step.has_value());
    EXPECT_EQ(pct200_param("Low").step, 1.0f);
    EXPECT_EQ(rate_hz_param("Rate", 0.25f).to_text(0.25f), "0.25");
    EXPECT_EQ(ratio_param("Ratio", 3).to_text(3), "3.0:1");
    EXPECT_EQ(ratio_param("Ratio", 3).unit, "");
    EXPECT_EQ(front_back_param("Front/Back", 100).to_text(100), "Front 100");
    EXPECT_EQ(height_param("Height").to_text(-30), "Down 30");
    EXPECT_EQ(pan_param_at("Pan", -50).default_value, -50);
}

TEST(ParamBuilders, IntegerBuildersGiveNamedListsAndFlags) {
    const auto os = oversampling_param("Tone Oversampling");
    // Compared as a whole value, so an additional flag would fail too. The bar division below is
    // expected to have no flags.
    EXPECT_EQ(os.flags, fw::PARAM_NOT_AUTOMATABLE);
    EXPECT_EQ(os.range.max, 3);
    EXPECT_EQ(os.to_text(0), "AUTO");
    const auto speed = motion_speed_param("Doubler Motion Speed");
    EXPECT_EQ(speed.default_value, 2);
    // The default is an index into a list of names, and index 2 is "2 Bars".
    EXPECT_EQ(speed.to_text(speed.default_value), "2 Bars");
    EXPECT_EQ(room_shape_param("Room").range.max, 6);
    EXPECT_EQ(motion_path_param("Motion").range.max, 8);
    EXPECT_EQ(bar_division_param("Rate", 4).to_text(4), "1/2");
    EXPECT_EQ(bar_division_param("Rate", 4).flags, 0u);
}

}  // namespace
}  // namespace keld
