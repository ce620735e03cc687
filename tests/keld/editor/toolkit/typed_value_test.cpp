#include "keld/editor/toolkit/typed_value.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "editor_fixture.h"

namespace keld {
namespace {

TEST(ExtractNumberText, FirstRunOfNumberCharacters) {
    struct Case {
        std::string_view text, number;
    };
    constexpr std::array cases{
        Case{"-12.5 dB", "-12.5"}, Case{"gain 3.2k", "3.2"}, Case{"l60", "60"}, Case{"1-2", "1-2"},
        Case{"x.5y7", ".5"},       Case{"no number", ""},    Case{"", ""},      Case{"+3 st", "+3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(extract_number_text(c.text), c.number);
    }
}

class TypedValue : public test_editor::EditorFixture, public ::testing::Test {
  protected:
    const fw::Param& p(std::string_view id) const { return *param(id).param; }
    float normalized(std::string_view id, float plain) const {
        return static_cast<float>(p(id).plain_to_normalized(plain));
    }
};

TEST_F(TypedValue, KeywordsGiveTheDefault) {
    for (const std::string_view text : {" DEFAULT ", "d", "Def", "reset", "\tD\n"}) {
        SCOPED_TRACE(fmt::format("\"{}\"", text));
        EXPECT_EQ(parse_typed_value(p("dsfreq"), text), p("dsfreq").default_normalized());
    }
    for (const std::string_view text : {"de", "defaults", "", "   ", "L", ".", "1-2", "--3", "1.2.3"}) {
        SCOPED_TRACE(fmt::format("\"{}\"", text));
        EXPECT_FALSE(parse_typed_value(p("dsfreq"), text).has_value());
    }
}

TEST_F(TypedValue, NumbersInTheParameterUnits) {
    struct Case {
        std::string_view id, text;
        float plain;
    };
    constexpr std::array cases{
        Case{"dsfreq", "2500", 2500},     Case{"dsfreq", "2.5k", 2500},     Case{"dsfreq", "2.5 kHz", 2500},
        Case{"dsfreq", "4.5 KHZ", 4500},  Case{"dsfreq", "about 3k", 3000}, Case{"thr2", "-12 dB", -12},
        Case{"thr2", "gain -12 db", -12}, Case{"hpan_1", "L60", -60},       Case{"hpan_1", "-60", -60},
        Case{"hpan_1", "l 60", -60},      Case{"hpan_1", "R60", 60},        Case{"hpan_1", "+60", 60},
        Case{"outpan", "L60", -60},       Case{"outpan", "R60", 60},        Case{"arpoct", "3.9", 3},
        Case{"arpoct", "5 octaves", 5},   Case{"hint_1", "-2.7", -2},       Case{"rel", "250 ms", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} \"{}\"", c.id, c.text));
        const auto v = parse_typed_value(p(c.id), c.text);
        ASSERT_TRUE(v.has_value());
        EXPECT_FLOAT_EQ(*v, normalized(c.id, c.plain));
    }
}

TEST_F(TypedValue, OutOfRangeIsClampedAndSwitchesTakeTheNumber) {
    struct Case {
        std::string_view id, text;
        float want;
    };
    constexpr std::array cases{
        Case{"byp", "5", 1.0f},
        Case{"byp", "1", 1.0f},
        Case{"byp", "0", 0.0f},
        Case{"byp", "-3", 0.0f},
        Case{"byp", "on", 1.0f},
        Case{"byp", "Off", 0.0f},
        Case{"dsfreq", "90k", 1.0f},
        Case{"arpoct", "99999999999999999999", 1.0f},  // saturates, never wraps
        Case{"arpoct", "-99999999999999999999", 0.0f},
        Case{"dsfreq", "10000000000000000000000000000000000000000000000", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} \"{}\"", c.id, c.text));
        EXPECT_EQ(parse_typed_value(p(c.id), c.text), std::optional<float>{c.want});
    }
}

}  // namespace
}  // namespace keld
