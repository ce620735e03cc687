#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(Text, Utf8ValidityIsStrict) {
    struct Case {
        const char* name;
        std::string_view text;
        bool valid;
    };
    const std::array cases{
        Case{"ASCII and empty", "", true},
        Case{"two to four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", true},
        Case{"largest code point", "\xF4\x8F\xBF\xBF", true},
        Case{"NUL inside", "a\0b"sv, true},
        Case{"overlong slash", "\xC0\xAF", false},
        Case{"overlong three bytes", "\xE0\x80\xAF", false},
        Case{"surrogate", "\xED\xA0\x80", false},
        Case{"above U+10FFFF", "\xF4\x90\x80\x80", false},
        Case{"cut off at the end", "ok\xE2\x82", false},
        Case{"lone continuation", "\x80", false},
        Case{"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::is_valid_utf8(c.text), c.valid);
    }
}

TEST(Text, SequenceLengthCountsOneCharacter) {
    struct Case {
        std::string_view text;
        std::size_t length;
    };
    const std::array cases{
        Case{"", 0},
        Case{"ab", 1},
        Case{"\xC3\xA9x", 2},
        Case{"\xE2\x82\xAC", 3},
        Case{"\xF0\x9F\x8E\xB5", 4},
        Case{"\xE2\x82", 0},
        Case{"\xC0\xAF", 0},
        Case{"\xED\xA0\x80", 0},
        Case{"\xF4\x90\x80\x80", 0},
        Case{"\xE2\x28\xAC", 0},
        Case{"\x80", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(platform::utf8_sequence_length(c.text), c.length);
    }
}

TEST(Text, AsciiFoldingLeavesOtherBytesAlone) {
    EXPECT_EQ(platform::ascii_lower("AuTo 12 MS \xC3\x89"), "auto 12 ms \xC3\x89");
    EXPECT_EQ(platform::ascii_upper("aUtO 12 ms @`[{ \xC3\xA9"), "AUTO 12 MS @`[{ \xC3\xA9");
    EXPECT_TRUE(platform::ascii_iequals("On", "oN"));
    EXPECT_TRUE(platform::ascii_iequals("", ""));
    EXPECT_FALSE(platform::ascii_iequals("on", "one"));
    EXPECT_FALSE(platform::ascii_iequals("\xC3\x89", "\xC3\xA9"));  // É and é differ outside ASCII
    EXPECT_FALSE(platform::ascii_iequals("@", "`"));                // neighbours of the letters
    EXPECT_FALSE(platform::ascii_iequals("[", "{"));
}

TEST(Text, TrimTakesAsciiSpaceFromBothEndsOnly) {
    EXPECT_EQ(platform::trim_ascii_space(" \t\r\n\v\f 96 dpi\r\n"), "96 dpi");
    EXPECT_EQ(platform::trim_ascii_space(" \t "), "");
    EXPECT_EQ(platform::trim_ascii_space(""), "");
    EXPECT_EQ(platform::trim_ascii_space("\xC2\xA0x\xC2\xA0"),
              "\xC2\xA0x\xC2\xA0");  // no-break space is not ASCII
}

TEST(Text, ReplaceAllReplacesLeftToRightWithoutRescanning) {
    struct Case {
        std::string_view text, from, to, want;
    };
    constexpr std::array cases{
        Case{"a, b, c", ", ", " | ", "a | b | c"},
        Case{"aaa", "aa", "b", "ba"},
        Case{"ab", "b", "bb", "abb"},
        Case{"none", "x", "y", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::string text(c.text);
        platform::replace_all(text, c.from, c.to);
        EXPECT_EQ(text, c.want);
    }
}

}  // namespace
