#include "keld/presets/preset_list_order.h"

#include <algorithm>
#include <string>

#include "framework/unicode.h"

namespace keld {

namespace {

bool is_ascii(std::string_view s) noexcept {
    return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char ascii_lower(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The order of the lower-case forms, byte by byte. Lists rebuilt every frame sort hundreds of
// names, nearly all ASCII: those are compared in place, without building their lower-case forms.
std::strong_ordering lower_order(std::string_view a, std::string_view b) {
    if (is_ascii(a) && is_ascii(b)) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
            if (const auto by_byte = ascii_lower(a[i]) <=> ascii_lower(b[i]); by_byte != 0) return by_byte;
        return a.size() <=> b.size();
    }
    // string_view compares with char_traits<char>, which orders bytes as unsigned char.
    const std::string lower_a = fw::lower_full(a);
    const std::string lower_b = fw::lower_full(b);
    return std::string_view(lower_a) <=> std::string_view(lower_b);
}

}  // namespace

std::strong_ordering preset_list_order(std::string_view a, std::string_view b) {
    if (const auto by_lower = lower_order(a, b); by_lower != 0) return by_lower;
    return a <=> b;
}

std::weak_ordering name_order(std::string_view a, std::string_view b) {
    return lower_order(a, b);
}

}  // namespace keld
