#pragma once
// Small text checks shared by the platform layer, the framework and the products: UTF-8
// validity and ASCII case folding. Pure functions. [thread-safe]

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

// Equal once ASCII letters are folded; other bytes must match exactly.
[[nodiscard]] bool ascii_iequals(std::string_view a, std::string_view b) noexcept;

}  // namespace platform
