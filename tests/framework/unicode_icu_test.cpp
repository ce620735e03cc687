// The generated Unicode tables against the ICU they came from, every code point: the word
// classes, the full lower- and upper-casing of each character alone, and the final-sigma rule with each
// character before, after and in front of a capital sigma. A new ICU that differs fails here until
// scripts/unicode/generate has run.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>

#include "framework/unicode.h"

namespace fw {
namespace {

std::string icu_case(const std::string& utf8, bool upper) {
    UChar in[64], out[256];
    int32_t in_length = 0, out_length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(in, 64, &in_length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    out_length = upper ? u_strToUpper(out, 256, in, in_length, "", &status)
                       : u_strToLower(out, 256, in, in_length, "", &status);
    char bytes[1024];
    int32_t length = 0;
    u_strToUTF8(bytes, 1024, &length, out, out_length, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::string icu_lower(const std::string& utf8) {
    return icu_case(utf8, false);
}

std::string utf8_of(char32_t code) {
    std::string s;
    utf8_append(s, code);
    return s;
}

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

TEST(UnicodeTables, EveryCodePointAgreesWithIcu) {
    const std::string sigma = utf8_of(U'\u03A3');
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        if (is_surrogate(c)) continue;
        const auto u = static_cast<UChar32>(c);
        const int8_t type = u_charType(u);
        const bool icu_letter_or_digit = u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
                                         type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
                                         type == U_OTHER_NUMBER;
        const bool icu_space = u_hasBinaryProperty(u, UCHAR_WHITE_SPACE);
        const std::string alone = utf8_of(c);
        // Before a sigma, between a letter and a sigma, after a sigma that follows a letter.
        const std::string before = alone + sigma, between = "A" + alone + sigma, after = "A" + sigma + alone;
        const bool same = is_letter_or_digit(c) == icu_letter_or_digit && is_white_space(c) == icu_space &&
                          lower_full(alone) == icu_lower(alone) && lower_full(before) == icu_lower(before) &&
                          lower_full(between) == icu_lower(between) &&
                          lower_full(after) == icu_lower(after) && upper_full(alone) == icu_case(alone, true);
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(UnicodeTables, FinalSigmaLooksPastCaseIgnorableCharacters) {
    for (const char* text :
         {"A'\u03A3", "A\u03A3'B", "A\u03A3'", "\u03A3", "'\u03A3", "A.\u03A3.", "\u0130\u03A3 \u03A3"})
        EXPECT_EQ(lower_full(text), icu_lower(text)) << text;
}

}  // namespace
}  // namespace fw
