#pragma once
// The parameter list a plug-in hands the framework, in host order, and the stable CLAP
// parameter id of each entry.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/param.h"

namespace fw {

// One host parameter. The parameter object belongs to the plug-in and must outlive the list.
struct ParamEntry {
    std::string id;  // stable text id, saved in states
    Param* param = nullptr;
    std::string group;  // host-side module path ("Rack Slot 1/Filter"); empty at top level
};

// Host order: the order of the entries.
using ParamList = std::vector<ParamEntry>;

// FNV-1a, 32 bits, over the bytes of the text. [thread-safe]
[[nodiscard]] constexpr std::uint32_t fnv1a32(std::string_view text) noexcept {
    constexpr std::uint32_t OFFSET_BASIS = 2166136261u;
    constexpr std::uint32_t PRIME = 16777619u;  // 2^24 + 2^8 + 0x93
    std::uint32_t hash = OFFSET_BASIS;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= PRIME;
    }
    return hash;
}

// The CLAP parameter id of a text id. Stable across versions: hosts store it in projects.
[[nodiscard]] constexpr std::uint32_t param_clap_id(std::string_view text_id) noexcept {
    return fnv1a32(text_id);
}

// Checks a list for empty or duplicate text ids, missing parameter objects and two ids with one
// CLAP id; the error names every offender. The adapter logs it at init; tests call it too.
// [any thread]
[[nodiscard]] std::expected<void, std::string> check_param_list(std::span<const ParamEntry> list);

}  // namespace fw
