/*
 * Pins down the exact text that numbers turn into and the text that is accepted back as a number.
 * Formatting is checked for rounding, signs, negative zero and the absence of exponents; parsing
 * for strictness and for what happens at the limits of float and int. Most tests run a table of
 * cases, with a trace naming the case that failed.
 */
#include "framework/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string_view>

namespace {

TEST(NumberText, FixedRoundsExactValueTiesToEvenKeepingMinusZero) {
    struct Case {
        double v;
        int decimals;
        std::string_view want;
    };
    // Only values stored exactly can tie: 0.125 lies midway between 0.12 and 0.13 and goes to the
    // even 0.12, while 0.375 goes up to 0.38. 0.05 is no tie, since its double is slightly above
    // 0.05, so it gives 0.1.
    constexpr std::array cases{
        Case{0.5, 0, "0"},      Case{1.5, 0, "2"},
        Case{2.5, 0, "2"},      Case{-0.4, 0, "-0"},
        Case{-0.0, 1, "-0.0"},  Case{0.125, 2, "0.12"},
        Case{0.375, 2, "0.38"}, Case{0.05, 1, "0.1"},
        Case{999.6, 0, "1000"}, Case{1e20, 0, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(fw::fixed_text(c.v, c.decimals), c.want);
    }
    // 0.35f is stored slightly below 0.35: one decimal rounds down.
    EXPECT_EQ(fw::fixed_text(0.35f, 1), "0.3");
}

TEST(NumberText, SignedTextsCarryPlusOnZeroAndPositive) {
    EXPECT_EQ(fw::signed_fixed_text(0.0, 1), "+0.0");
    EXPECT_EQ(fw::signed_fixed_text(-0.0, 1), "-0.0");
    // Rounds to zero but keeps the sign of the input, so no plus appears.
    EXPECT_EQ(fw::signed_fixed_text(-0.04f, 1), "-0.0");
    EXPECT_EQ(fw::signed_fixed_text(1.5f, 0), "+2");
    EXPECT_EQ(fw::signed_integer_text(0), "+0");
    EXPECT_EQ(fw::signed_integer_text(-7), "-7");
    EXPECT_EQ(fw::integer_text(12), "12");
}

TEST(NumberText, ShortestHasNoExponentAndNoPointZero) {
    struct Case {
        float v;
        std::string_view want;
    };
    // 1e20f prints the digits of the float nearest to 1e20, not a one followed by zeros.
    constexpr std::array cases{Case{0.1f, "0.1"},
                               Case{100.0f, "100"},
                               Case{-0.0f, "-0"},
                               Case{1e-7f, "0.0000001"},
                               Case{0.3f, "0.3"},
                               Case{16777216.0f, "16777216"},
                               Case{1e20f, "100000002004087734272"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(fw::shortest_text(c.v), c.want);
    }
}

TEST(NumberText, StepDecimalsUseTheStepRoundedToSixDecimals) {
    struct Case {
        float step;
        int want;
    };
    // 0.0000001 becomes zero when rounded to six decimals, so it asks for no decimals at all.
    constexpr std::array cases{Case{1.0f, 0},     Case{5.0f, 0},       Case{0.1f, 1},
                               Case{0.5f, 1},     Case{0.01f, 2},      Case{0.001f, 3},
                               Case{0.00001f, 5}, Case{0.0000001f, 0}, Case{0.25f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(fw::step_decimals(c.step), c.want);
    }
}

TEST(NumberText, ParsesPlainNumbersOnly) {
    EXPECT_EQ(fw::parse_float("1.5"), 1.5f);
    EXPECT_EQ(fw::parse_float("+2"), 2.0f);
    EXPECT_EQ(fw::parse_float("-3e1"), -30.0f);
    // A float out of range still parses: too large becomes infinity, too small becomes zero.
    EXPECT_EQ(fw::parse_float("1e60"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(fw::parse_float("-1e-60"), -0.0f);
    for (std::string_view bad : {"", " 1", "1 ", "1dB", "+-1", "nan", "abc", "+"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fw::parse_float(bad).has_value());
    }
    EXPECT_EQ(fw::parse_int("+12"), 12);
    EXPECT_EQ(fw::parse_int("-2147483648"), -2147483648);
    // 2147483648 is one above the largest 32-bit int and is refused, unlike an oversized float,
    // which becomes infinity.
    for (std::string_view bad : {"", "1.0", "2147483648", "x", " 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fw::parse_int(bad).has_value());
    }
    EXPECT_EQ(fw::trim_text(" \t a b \n"), "a b");
}

}  // namespace
