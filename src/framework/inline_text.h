#pragma once
// A short text held in place: up to N bytes, the rest NUL. Large generated tables keep their ids
// this way instead of as std::string_view: in a shared object every pointer in static data costs a
// 24-byte load-time relocation besides its own 8 bytes, and the tables hold tens of thousands.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace fw {

template <std::size_t N>
struct InlineText {
    char bytes[N] = {};

    constexpr InlineText() = default;
    // From a literal, at compile time; a literal longer than N does not compile.
    template <std::size_t M>
    consteval InlineText(const char (&text)[M]) {  // NOLINT: implicit, tables list literals
        static_assert(M >= 1 && M - 1 <= N, "text longer than its place");
        std::copy_n(text, M - 1, bytes);
    }

    [[nodiscard]] constexpr std::string_view view() const noexcept {
        return {bytes, static_cast<std::size_t>(std::ranges::find(bytes, '\0') - bytes)};
    }
    constexpr operator std::string_view() const noexcept { return view(); }  // NOLINT: reads as the text

    friend constexpr bool operator==(const InlineText& a, std::string_view b) noexcept {
        return a.view() == b;
    }
};

}  // namespace fw
