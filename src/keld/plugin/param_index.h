#pragma once
// The id-to-index map of the parameter list: (id, position) pairs sorted by id, built at
// activation, searched without allocating. Of two equal ids the first in the list is found, as a
// linear search would find it.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace keld {

using ParamIndexEntry = std::pair<std::string_view, std::size_t>;

// Position of `id` in the parameter list; none when absent or the map is empty. [thread-safe]
[[nodiscard]] inline std::optional<std::size_t> param_index_of(std::span<const ParamIndexEntry> map,
                                                               std::string_view id) noexcept {
    const auto it = std::ranges::lower_bound(map, id, {}, &ParamIndexEntry::first);
    if (it == map.end() || it->first != id) return std::nullopt;
    return it->second;
}

}  // namespace keld
