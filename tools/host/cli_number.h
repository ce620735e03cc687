#pragma once
// The test hosts' command-line numbers: the whole text must be the number, nothing around it.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace testhost {

template <typename T>
std::optional<T> parse_number(std::string_view text) {
    T v{};
    const auto* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc{} || p != end) return std::nullopt;
    return v;
}

}  // namespace testhost
