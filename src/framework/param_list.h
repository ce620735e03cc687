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

// The CLAP parameter id of a text id: h = h * 31 + b over the id's UTF-8 bytes in wrapping
// 32-bit arithmetic, from h = 0, then the low 31 bits. Stable across versions: hosts store it in
// projects. [thread-safe]
[[nodiscard]] constexpr std::uint32_t param_clap_id(std::string_view text_id) noexcept {
    std::uint32_t hash = 0;
    for (const char c : text_id) hash = hash * 31u + static_cast<std::uint8_t>(c);
    return hash & 0x7fffffffu;
}

// Checks a list for empty or duplicate text ids, missing parameter objects and two ids with one
// CLAP id; the error names every offender. The adapter logs it at init; tests call it too.
// [any thread]
[[nodiscard]] std::expected<void, std::string> check_param_list(std::span<const ParamEntry> list);

}  // namespace fw
