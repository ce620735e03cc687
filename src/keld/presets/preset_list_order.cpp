#include "keld/presets/preset_list_order.h"

#include <string>

#include "framework/unicode.h"

namespace keld {

std::strong_ordering preset_list_order(std::string_view a, std::string_view b) {
    // string_view compares with char_traits<char>, which orders bytes as unsigned char.
    const std::string lower_a = fw::lower_full(a);
    const std::string lower_b = fw::lower_full(b);
    if (const auto by_lower = std::string_view(lower_a) <=> std::string_view(lower_b); by_lower != 0)
        return by_lower;
    return a <=> b;
}

std::weak_ordering name_order(std::string_view a, std::string_view b) {
    const std::string lower_a = fw::lower_full(a);
    const std::string lower_b = fw::lower_full(b);
    return std::string_view(lower_a) <=> std::string_view(lower_b);
}

}  // namespace keld
