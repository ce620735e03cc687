#include "framework/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace fw {

namespace {

// Largest f64 fixed text: 309 integer digits, sign, point, 9 decimals.
constexpr std::size_t FIXED_CAPACITY = 330;

std::string to_fixed(double v, int decimals) {
    std::array<char, FIXED_CAPACITY> buffer{};
    // to_chars with a precision rounds the exact binary value, ties to even, keeping "-0".
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc{}) return "0";
    return std::string(buffer.data(), result.ptr);
}

std::string with_sign(double v, std::string text) {
    if (!std::signbit(v) && !std::isnan(v)) text.insert(text.begin(), '+');
    return text;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string fixed_text(double v, int decimals) {
    return to_fixed(v, decimals < 0 ? 0 : decimals);
}
std::string fixed_text(float v, int decimals) {
    return fixed_text(static_cast<double>(v), decimals);
}

std::string signed_fixed_text(double v, int decimals) {
    return with_sign(v, fixed_text(v, decimals));
}
std::string signed_fixed_text(float v, int decimals) {
    return signed_fixed_text(static_cast<double>(v), decimals);
}

std::string shortest_text(float v) {
    std::array<char, FIXED_CAPACITY> buffer{};
    // Without a precision, the fixed format gives the shortest text that reads back as v.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
    if (result.ec != std::errc{}) return "0";
    return std::string(buffer.data(), result.ptr);
}

std::string integer_text(std::int64_t v) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    return std::string(buffer.data(), result.ptr);
}

std::string signed_integer_text(std::int64_t v) {
    return v >= 0 ? "+" + integer_text(v) : integer_text(v);
}

int step_decimals(float step) {
    // Whole millionths, so that 0.01f (0.0099999998) counts as 0.01.
    const double micro = std::round(static_cast<double>(step) * 1e6);
    constexpr std::array<double, 6> THRESHOLDS{1e6, 1e5, 1e4, 1e3, 1e2, 1e1};  // 1e6 / 10^d
    for (std::size_t d = 0; d < THRESHOLDS.size(); ++d)
        if (micro >= THRESHOLDS[d]) return static_cast<int>(d);
    return 0;
}

std::string_view trim_text(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<float> parse_float(std::string_view text) {
    // from_chars takes a leading "-" but not "+".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ptr != text.data() + text.size()) return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the f32 range: an infinity (clamped into the parameter's range later) or a
        // signed zero. A huge magnitude has its first significant digit before the point or
        // a positive exponent.
        const bool negative = text.front() == '-';
        const auto exponent = text.find_first_of("eE");
        const auto mantissa = text.substr(0, exponent);
        const bool tiny = exponent != std::string_view::npos
                              ? text.substr(exponent + 1).starts_with('-')
                              : mantissa.find_first_of("123456789") > mantissa.find('.');
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        if (negative) value = -value;
    } else if (result.ec != std::errc{}) {
        return std::nullopt;
    }
    if (std::isnan(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> parse_int(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace fw
