#pragma once
// Texts across the VST3 boundary: UTF-8 inside, UTF-16 in fixed arrays outside.

#include <span>
#include <string>
#include <string_view>

#include "vst3/abi/funknown.h"

namespace vst3wrap {

// Copies `text` into `out` as UTF-16, cut at a character boundary so that a terminating zero
// fits; invalid UTF-8 becomes U+FFFD. [thread-safe]
void copy_utf16(std::string_view text, std::span<vst3::char16> out) noexcept;

// Copies `text` into `out` as bytes, cut at a UTF-8 character boundary, zero-terminated.
// [thread-safe]
void copy_utf8(std::string_view text, std::span<char> out) noexcept;

// The UTF-8 form of a zero-terminated UTF-16 text of at most `max_units` code units; unpaired
// surrogates become U+FFFD. [thread-safe]
[[nodiscard]] std::string utf16_to_utf8(const vst3::char16* text, std::size_t max_units);

}  // namespace vst3wrap
