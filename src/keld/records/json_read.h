#pragma once
// The strict JSON reader behind every stored record: one value, then only white space (space,
// tab, line feed, carriage return). It refuses what a lenient parser would let through: a
// member name given twice in one object, nesting beyond the caller's limit, invalid UTF-8, a
// number too large for a double. All functions are pure. [thread-safe]

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "keld/records/json_node.h"

namespace keld {

// Reading a persisted field's text starts with a nesting budget of 128; each opened array or
// object takes one and opening one with only one left fails, so 127 levels nest.
inline constexpr std::size_t FIELD_NESTING_BUDGET = 128;
inline constexpr std::size_t FIELD_MAX_DEPTH = FIELD_NESTING_BUDGET - 1;

// Whether one object may name a member twice. Only readers that skip unknown members whatever
// they hold take repeats; they check the names they read themselves.
enum class JsonRepeats : std::uint8_t { refused, allowed };

// The whole of `text` as one value, with at most `max_depth` levels of arrays and objects.
// Fails with a text that says what was wrong and, for syntax errors, where.
[[nodiscard]] std::expected<JsonNode, std::string> json_parse(std::string_view text,
                                                              std::size_t max_depth = FIELD_MAX_DEPTH,
                                                              JsonRepeats repeats = JsonRepeats::refused);

}  // namespace keld
