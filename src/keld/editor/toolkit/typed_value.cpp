#include "keld/editor/toolkit/typed_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "keld/dsp/float_convert.h"
#include "platform/text.h"

namespace keld {
namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// A decimal number: optional sign, digits, optional point and digits, with at least one digit
// ("5.", ".5"). Too many digits for a double give an infinity of that sign.
std::optional<double> parse_decimal(std::string_view n) noexcept {
    bool negative = false;
    if (!n.empty() && (n.front() == '+' || n.front() == '-')) {
        negative = n.front() == '-';
        n.remove_prefix(1);
    }
    const auto point = n.find('.');
    const std::string_view whole = n.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : n.substr(point + 1);
    const auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); };
    if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction)) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    } else if (ec != std::errc{} || end != n.data() + n.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<float> finite_clamped(double v) noexcept {
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace

std::string_view extract_number_text(std::string_view text) noexcept {
    const auto in_number = [](char c) { return is_digit(c) || c == '+' || c == '-' || c == '.'; };
    const auto start = std::find_if(text.begin(), text.end(), in_number);
    const auto end = std::find_if_not(start, text.end(), in_number);
    return text.substr(static_cast<std::size_t>(start - text.begin()), static_cast<std::size_t>(end - start));
}

std::optional<float> parse_typed_value(const fw::Param& param, std::string_view text) {
    const std::string_view t = platform::trim_ascii_space(text);
    if (t.empty()) return std::nullopt;
    std::string l{t};
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (l == "d" || l == "def" || l == "reset" || l == "default") return param.default_normalized();

    const std::string_view n = extract_number_text(l);
    const std::optional<double> number = parse_decimal(n);
    // A switch's own reading takes every text that is not "on" or "true" as off, so a typed
    // number ("1", "5") goes by the number instead.
    if (param.kind() != fw::ParamKind::Bool || !number) {
        if (const auto own = param.text_to_normalized(t); own && std::isfinite(*own))
            return finite_clamped(*own);
    }

    // Number fallback: "4.5k" and "4.5 khz" are thousands; other units leave the number alone.
    if (!number) return std::nullopt;
    double plain = *number;
    const std::string_view lv = l;
    if (const auto at = lv.find(n);
        at != std::string_view::npos && platform::trim_ascii_space(lv.substr(at + n.size())).starts_with('k'))
        plain *= 1000.0;
    if (lv.starts_with('l')) plain = -std::abs(plain);

    switch (param.kind()) {
        case fw::ParamKind::Float:
            return finite_clamped(param.plain_to_normalized(static_cast<float>(plain)));
        case fw::ParamKind::Int:
            return finite_clamped(
                param.plain_to_normalized(static_cast<float>(saturating_cast<std::int32_t>(plain))));
        case fw::ParamKind::Bool:
            return finite_clamped(plain);
    }
    return std::nullopt;
}

}  // namespace keld
