#pragma once
// Dotted version texts compared as lists of numbers, so 1.10 is newer than 1.9.

#include <cstdint>
#include <string_view>
#include <vector>

namespace update {

// Splits at every '.', trims white space from each piece and reads it as an unsigned 32-bit
// number (a leading '+' allowed); a piece that does not read as one counts as 0. Never empty:
// "" gives [0]. [thread-safe]
[[nodiscard]] std::vector<std::uint32_t> parse_version(std::string_view text);

// Element by element from the first; when one list is a prefix of the other the longer is
// newer, so 1.2.0 is newer than 1.2 but not the other way round. [thread-safe]
[[nodiscard]] bool version_is_newer(std::string_view candidate, std::string_view running);

}  // namespace update
