#pragma once
// The one order of every list of names the user types (user presets, profiles, chain and section
// presets): alphabetical without regard to case by the full Unicode lower-case forms, byte by
// byte, the shorter first on a common prefix; names whose lower-case forms are equal are ordered
// by their own bytes, so two different names never compare equal. [thread-safe]

#include <compare>
#include <string_view>

namespace keld {

[[nodiscard]] std::strong_ordering preset_list_order(std::string_view a, std::string_view b);

// The same by the lower-case forms alone: names whose lower-case forms are equal compare equal,
// so a stable sort keeps them in the order they came (the factory list, the style lists).
[[nodiscard]] std::weak_ordering name_order(std::string_view a, std::string_view b);
[[nodiscard]] inline bool name_less(std::string_view a, std::string_view b) {
    return name_order(a, b) == std::weak_ordering::less;
}

// preset_list_order(a, b) is less: for std::stable_sort.
[[nodiscard]] inline bool preset_list_less(std::string_view a, std::string_view b) {
    return preset_list_order(a, b) == std::strong_ordering::less;
}

}  // namespace keld
