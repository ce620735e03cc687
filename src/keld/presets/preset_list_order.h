#pragma once
// The one order of every list of names the user types (user presets, profiles, chain and section
// presets): alphabetical without regard to case by the full Unicode lower-case forms, byte by
// byte, the shorter first on a common prefix; names whose lower-case forms are equal are ordered
// by their own bytes, so two different names never compare equal. [thread-safe]

#include <compare>
#include <string_view>

namespace keld {

[[nodiscard]] std::strong_ordering preset_list_order(std::string_view a, std::string_view b);

// preset_list_order(a, b) is less: for std::stable_sort.
[[nodiscard]] inline bool preset_list_less(std::string_view a, std::string_view b) {
    return preset_list_order(a, b) == std::strong_ordering::less;
}

}  // namespace keld
