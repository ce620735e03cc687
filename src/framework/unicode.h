#pragma once
// Unicode for text that people type: reading characters out of any bytes, full lower-casing and
// the character classes that word tests need. The one place for these in all code; case mapping
// and the classes read tables generated from ICU (unicode_tables.h). Pure functions. [thread-safe]
//
// Any bytes are accepted: a byte that does not start a valid UTF-8 sequence reads as U+FFFD,
// one byte at a time, and every text these functions return is valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace fw {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// One character read from UTF-8 and the bytes it took (0 only for an empty text).
struct Utf8Char {
    char32_t code = 0;
    std::size_t bytes = 0;
};
// The first character of `text`; U+FFFD over one byte when no valid sequence starts there.
[[nodiscard]] Utf8Char utf8_first(std::string_view text) noexcept;
// The last character of `text`; U+FFFD over one byte when the text does not end in a valid
// sequence.
[[nodiscard]] Utf8Char utf8_last(std::string_view text) noexcept;
// Appends the UTF-8 form of `code` (U+FFFD for a surrogate or a value above U+10FFFF).
void utf8_append(std::string& out, char32_t code);

// The text with every invalid byte replaced by U+FFFD. Allocates.
[[nodiscard]] std::string utf8_valid(std::string_view text);

// Full lower-casing in the root locale (the length may change: U+0130 becomes "i" and a
// combining dot), after invalid bytes became U+FFFD. Allocates.
[[nodiscard]] std::string lower_full(std::string_view text);
// Full upper-casing in the root locale (U+00DF becomes "SS"), after invalid bytes became U+FFFD.
// Allocates.
[[nodiscard]] std::string upper_full(std::string_view text);

// A letter or digit: Alphabetic, or general category Nd, Nl or No (so U+00E9 and U+00B2 count).
[[nodiscard]] bool is_letter_or_digit(char32_t code) noexcept;
// Unicode White_Space.
[[nodiscard]] bool is_white_space(char32_t code) noexcept;

// The text without white space at either end; a view into it.
[[nodiscard]] std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace fw
