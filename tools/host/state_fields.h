#pragma once
// The persisted fields inside a state our plug-ins save: an 8-byte little-endian length, then
// the JSON record whose "fields" object holds each field's compact JSON text as a string. The
// host reads one field to print it and writes one to craft a state (a broken list, an old
// form) that then reaches the plug-in through its own state load.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

// "key=<json>" split; the JSON must parse (its form is the plug-in's to judge).
struct FieldAssignment {
    std::string key, json;
};
std::expected<FieldAssignment, std::string> field_assignment_parse(std::string_view text);

// The stored text of field `key`.
std::expected<std::string, std::string> state_field(std::span<const std::uint8_t> state,
                                                    std::string_view key);
// The state with field `key` (one the state holds) set to `json`, the rest as it was.
std::expected<std::vector<std::uint8_t>, std::string> state_with_field(std::span<const std::uint8_t> state,
                                                                       const FieldAssignment& field);

}  // namespace testhost
