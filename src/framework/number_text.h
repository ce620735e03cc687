#pragma once
// Number texts shared by value-to-text functions and parameter objects. Locale-independent:
// a host that sets a decimal comma must not change what the plug-in shows or parses.
//
// Rounding is to nearest on the exact stored value, ties to even; a negative value that rounds
// to zero keeps its minus sign ("-0", "-0.0"). All functions are pure. [thread-safe]

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// v with exactly `decimals` decimals (0..9), no exponent: fixed_text(-0.4, 0) is "-0".
[[nodiscard]] std::string fixed_text(double v, int decimals);
[[nodiscard]] std::string fixed_text(float v, int decimals);

// fixed_text with an explicit "+" on zero and positive values: signed_fixed_text(0.0, 1) is
// "+0.0", signed_fixed_text(-0.0, 1) is "-0.0".
[[nodiscard]] std::string signed_fixed_text(double v, int decimals);
[[nodiscard]] std::string signed_fixed_text(float v, int decimals);

// Shortest decimal text that reads back as the same f32, without exponent and without ".0"
// on whole numbers: 0.1f is "0.1", 100.0f is "100", 1e-7f is "0.0000001".
[[nodiscard]] std::string shortest_text(float v);

// Decimal integer, and with an explicit "+" on zero and positive values.
[[nodiscard]] std::string integer_text(std::int64_t v);
[[nodiscard]] std::string signed_integer_text(std::int64_t v);

// Decimals a step size gives a value text: the step rounded to six decimals, then 0 when it
// is at least 1, 1 when ten times it is, ... 5 when 100000 times it is; 0 for a smaller step.
[[nodiscard]] int step_decimals(float step);

// Text without white space at both ends (ASCII space, tab, CR, LF, VT, FF).
[[nodiscard]] std::string_view trim_text(std::string_view text);

// A plain number: optional sign, digits, optional fraction and exponent, "inf"; nothing else
// (no white space, no unit). NaN texts are refused.
[[nodiscard]] std::optional<float> parse_float(std::string_view text);
// An optional sign and decimal digits within the i32 range; nothing else.
[[nodiscard]] std::optional<std::int32_t> parse_int(std::string_view text);

}  // namespace fw
