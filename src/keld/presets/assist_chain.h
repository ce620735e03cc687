#pragma once
// The chain a typed request such as "build me a radio chain" asks for: a named section order
// picked by alias, and PRO chains picked by keyword, joined into one chain. Every test is a
// plain substring test on the lower-cased request. No Dear ImGui here. [thread-safe]

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/presets/chain_preset.h"

namespace keld {

inline constexpr std::string_view ASSIST_CHAIN_NAME = "ASSIST chain";

struct AssistChain {
    ChainPreset chain;  // named "ASSIST chain", desc the request trimmed
    std::vector<std::string>
        parts;  // "order: <name>" first when an order was named, then the PRO chains without "PRO: "
};

// Nothing unless the request holds " chain" and a verb of building ("build", "make", "want", ...).
[[nodiscard]] std::optional<AssistChain> build_assist_chain(std::string_view request);

}  // namespace keld
