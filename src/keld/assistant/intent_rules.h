#pragma once
// The assistant's knowledge of what everyday words mean for a vocal chain: 133 rules, each a
// list of trigger keywords (lower-case, already in the form `normalize_request` gives), a short
// past-tense label for the reply and the parameter changes. Tested in table order; static and
// read-only. [thread-safe]

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "keld/assistant/param_change.h"

namespace keld {

inline constexpr std::size_t MAX_RULE_KEYWORDS = 17;
inline constexpr std::size_t MAX_RULE_CHANGES = 15;
inline constexpr std::size_t INTENT_RULE_COUNT = 133;

struct AssistRule {
    // In test order; the list ends at the first empty entry.
    std::array<std::string_view, MAX_RULE_KEYWORDS> keywords{};
    std::string_view label;
    // In application order; the list ends at the first entry without an id. Add values are
    // scaled by the request's intensity, Set values are not.
    std::array<ParamChange, MAX_RULE_CHANGES> changes{};

    [[nodiscard]] constexpr std::span<const std::string_view> keyword_list() const noexcept {
        std::size_t n = 0;
        while (n < keywords.size() && !keywords[n].empty()) ++n;
        return {keywords.data(), n};
    }
    [[nodiscard]] constexpr std::span<const ParamChange> change_list() const noexcept {
        std::size_t n = 0;
        while (n < changes.size() && !changes[n].id.empty()) ++n;
        return {changes.data(), n};
    }
};

// Rule n of the table is INTENT_RULES[n - 1]. A rule whose label starts with "reset" loads the
// clean start instead of changing values.
extern const std::array<AssistRule, INTENT_RULE_COUNT> INTENT_RULES;

}  // namespace keld
