#pragma once
// Small text helpers shared by the platform layer, the framework and the products: UTF-8
// validity, ASCII case folding, trimming and replacing. Pure functions. [thread-safe]

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Strict UTF-8: no overlong forms, no UTF-16 surrogates, nothing above U+10FFFF, no cut-off
// sequence at the end.
[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;
// Bytes of the valid UTF-8 sequence that starts `text` (1 to 4), or 0 when it starts with none
// (or is empty): for code that copies valid characters and replaces the rest.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view text) noexcept;

// 'A'..'Z' to 'a'..'z'; every other byte, UTF-8 included, unchanged.
[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// The text with ASCII letters lower-cased. Allocates.
[[nodiscard]] std::string ascii_lower(std::string_view text);
// The text with ASCII letters upper-cased. Allocates.
[[nodiscard]] std::string ascii_upper(std::string_view text);

// Equal once ASCII letters are folded; other bytes must match exactly.
[[nodiscard]] bool ascii_iequals(std::string_view a, std::string_view b) noexcept;

// The text without ASCII white space (space, \t, \n, \v, \f, \r) at either end.
[[nodiscard]] constexpr std::string_view trim_ascii_space(std::string_view text) noexcept {
    constexpr std::string_view SPACE = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

// Every `from` in `text` replaced by `to`, left to right; a replacement is not searched again.
// `from` must not be empty. Allocates.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace platform
