#pragma once
// Reading a value the user typed for a parameter: the default keywords, the parameter's own text
// format, or a bare number with an optional "k" (thousands) and a leading "L" for pan values
// (L60 = -60). Shared by the value entry of the controls and the MIDI map's value fields. No
// Dear ImGui here.

#include <optional>
#include <string_view>

#include "framework/param.h"

namespace keld {

// The first run of digits, '+', '-' and '.' in `text`, skipping everything before it; empty
// when there is none ("-12.5 dB" gives "-12.5", "gain 3.2k" gives "3.2"). [thread-safe]
[[nodiscard]] std::string_view extract_number_text(std::string_view text) noexcept;

// The normalised value (0..1) the text asks for: "d", "def", "reset" or "default" (any letter
// case, white space around) the default; else the parameter's own text-to-value; else the number
// in the text converted as the parameter kind does (ints truncated toward zero, bools taking the
// number itself). Nothing when the text gives no finite value. [main-thread]
[[nodiscard]] std::optional<float> parse_typed_value(const fw::Param& param, std::string_view text);

}  // namespace keld
