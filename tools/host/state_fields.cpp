/*
 * Both accessors start in record_of, which checks the length prefix and parses the JSON behind it,
 * so they refuse the same malformed states with the same messages. Each field's value is JSON text
 * kept inside a JSON string; it is read and replaced as text, without being parsed here.
 */
#include "host/state_fields.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace testhost {
namespace {

constexpr std::size_t LENGTH_BYTES = 8;

// The record, member order kept, so a state written back differs only in the field.
std::expected<nlohmann::ordered_json, std::string> record_of(std::span<const std::uint8_t> state) {
    if (state.size() < LENGTH_BYTES) return std::unexpected("the state is shorter than its length");
    std::uint64_t length = 0;
    // Byte i supplies bits 8i to 8i+7: 2C 01 and six zeros give 44 + 256 = 300. Widening comes
    // before the shift, which reaches 56.
    for (std::size_t i = 0; i < LENGTH_BYTES; ++i) length |= std::uint64_t{state[i]} << (8 * i);
    // The size check above keeps this subtraction from wrapping; length + LENGTH_BYTES could wrap
    // for a huge length.
    if (length > state.size() - LENGTH_BYTES)
        return std::unexpected("the state is shorter than its length says");
    const std::string_view text(reinterpret_cast<const char*>(state.data() + LENGTH_BYTES), length);
    // With exceptions off, bad JSON comes back as a discarded value.
    auto record = nlohmann::ordered_json::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object() || !record.contains("fields") ||
        !record["fields"].is_object())
        return std::unexpected("the state holds no record with \"fields\"");
    return record;
}

}  // namespace

std::expected<FieldAssignment, std::string> field_assignment_parse(std::string_view text) {
    // The first '=' splits, so the JSON may hold more of them: a="x=y" gives key a and JSON "x=y".
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return std::unexpected(fmt::format("--field \"{}\": expected key=<json>", text));
    FieldAssignment f{std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
    if (nlohmann::json::parse(f.json, nullptr, false).is_discarded())
        return std::unexpected(fmt::format("--field \"{}\": \"{}\" is no JSON text", text, f.json));
    return f;
}

std::expected<std::string, std::string> state_field(std::span<const std::uint8_t> state,
                                                    std::string_view key) {
    auto record = record_of(state);
    if (!record) return std::unexpected(record.error());
    const auto& fields = (*record)["fields"];
    const auto it = fields.find(key);
    if (it == fields.end()) return std::unexpected(fmt::format("the saved state has no field \"{}\"", key));
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::expected<std::vector<std::uint8_t>, std::string> state_with_field(std::span<const std::uint8_t> state,
                                                                       const FieldAssignment& field) {
    auto record = record_of(state);
    if (!record) return std::unexpected(record.error());
    auto& fields = (*record)["fields"];
    if (!fields.contains(field.key))
        return std::unexpected(fmt::format("the saved state has no field \"{}\"", field.key));
    // Stored as a string: 0.5 becomes "0.5", the form state_field unwraps.
    fields[field.key] = field.json;
    // Compact, with invalid UTF-8 replaced by U+FFFD; the default handler would throw.
    const std::string text = record->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::vector<std::uint8_t> out(LENGTH_BYTES);
    for (std::size_t i = 0; i < LENGTH_BYTES; ++i) out[i] = static_cast<std::uint8_t>(text.size() >> (8 * i));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

}  // namespace testhost
