#pragma once
// Room for a value that the code fills before it reads it, left unwritten where it is made. A
// slice's array of pairs on the stack would otherwise be zeroed on every call (their members
// start at 0), a string store that costs more than the work that then fills it.

#include <type_traits>

namespace keld {

template <class T>
union Unfilled {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    T value;
    Unfilled() noexcept {}  // `value` holds whatever the memory held
};

}  // namespace keld
