#include "framework/unicode.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(Unicode, LowerCasingIsFullAndInTheRootLocale) {
    struct Case {
        std::string_view in, want;
    };
    constexpr std::array cases{
        Case{"Make the VOCALS", "make the vocals"},
        Case{"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // ÉTÉ: two bytes each way
        Case{"\xC4\xB0", "i\xCC\x87"},                   // İ grows to i + combining dot (not Turkish "i")
        Case{"I", "i"},                                  // root locale: no dotless i
        Case{"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},  // ΣΑΣ: final sigma
        Case{"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(fw::lower_full(c.in), c.want);
    }
}

TEST(Unicode, InvalidBytesReadAsReplacementAndComeOutValid) {
    const std::string bad =
        "A\xFF"
        "b\xC3"
        "\xE2\x82";  // a stray byte and two cut-off sequences
    EXPECT_EQ(fw::utf8_valid(bad),
              "A\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(platform::is_valid_utf8(fw::lower_full(bad)));
    EXPECT_EQ(fw::lower_full(bad).substr(0, 1), "a");
    EXPECT_EQ(fw::utf8_first("\xFF"
                             "a")
                  .code,
              fw::REPLACEMENT_CHARACTER);
    EXPECT_EQ(fw::utf8_first("\xFF"
                             "a")
                  .bytes,
              1u);
    EXPECT_EQ(fw::utf8_last("a\xE2\x82").code, fw::REPLACEMENT_CHARACTER);
    EXPECT_EQ(fw::utf8_last("a\xE2\x82").bytes, 1u);
    EXPECT_EQ(fw::utf8_last("a\xE2\x82\xAC").code, U'\u20AC');
    EXPECT_FALSE(fw::is_letter_or_digit(fw::REPLACEMENT_CHARACTER));
    EXPECT_FALSE(fw::is_white_space(fw::REPLACEMENT_CHARACTER));
}

TEST(Unicode, LetterDigitAndWhiteSpaceClasses) {
    struct Case {
        char32_t code;
        bool letter_or_digit, white;
    };
    constexpr std::array cases{
        Case{U'a', true, false},      Case{U'7', true, false},       Case{U'\u00E9', true, false},
        Case{U'\u00B2', true, false},  // superscript two: category No
        Case{U'\u2167', true, false},  // Roman numeral eight: Nl
        Case{U'\u0663', true, false},  // Arabic-Indic three: Nd
        Case{U'#', false, false},     Case{U'-', false, false},      Case{U'\u2019', false, false},
        Case{U' ', false, true},      Case{U'\t', false, true},      Case{U'\u00A0', false, true},
        Case{U'\u3000', false, true}, Case{U'\u200B', false, false},  // zero width space is no White_Space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code));
        EXPECT_EQ(fw::is_letter_or_digit(c.code), c.letter_or_digit);
        EXPECT_EQ(fw::is_white_space(c.code), c.white);
    }
    EXPECT_EQ(fw::trim_white_space("\u00A0 x y\u3000\n"), "x y");
}

}  // namespace
