#pragma once
// The state record the host stores for an instance, as text and values, without the instance:
// the byte stream (an 8-byte little-endian length N, then N bytes of JSON text) and the record
// {"version", "params", "fields"} written compact with the members of "params" and "fields" in
// ascending byte order of their names. Reading is strict: a member given twice, a missing
// "params" or "fields", a value of the wrong JSON type or anything but white space after the
// record refuses the whole record. All functions are pure. [thread-safe]

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/state_limit.h"

namespace keld {

inline constexpr std::size_t STATE_LENGTH_BYTES = 8;
// Longest record text a stream may announce: the whole stream, length bytes included, fits
// the framework's cap on host state.
inline constexpr std::uint64_t MAX_STATE_TEXT_BYTES = fw::MAX_STATE_BYTES - STATE_LENGTH_BYTES;
// The record may nest one level deeper than a field text: "params" members are objects.
inline constexpr std::size_t STATE_MAX_DEPTH = 128;

// One parameter's stored value, tagged by kind: {"f32": 1.5}, {"i32": -3}, {"bool": true} or
// {"string": "text"}.
struct StoredParamValue {
    enum class Kind : std::uint8_t { f32, i32, boolean, string };
    Kind kind = Kind::f32;
    float f32 = 0.0f;
    std::int32_t i32 = 0;
    bool boolean = false;
    std::string text;

    static StoredParamValue of_f32(float v) { return {.kind = Kind::f32, .f32 = v}; }
    static StoredParamValue of_i32(std::int32_t v) { return {.kind = Kind::i32, .i32 = v}; }
    static StoredParamValue of_bool(bool v) { return {.kind = Kind::boolean, .boolean = v}; }
    bool operator==(const StoredParamValue&) const = default;
};

// The record. Maps keep the names in ascending byte order, the order they are written in.
struct PluginState {
    std::string version;  // empty when the record had none
    std::map<std::string, StoredParamValue> params;
    std::map<std::string, std::string> fields;  // key -> the field's compact JSON text
    bool operator==(const PluginState&) const = default;
};

// The compact record text. A non-finite f32 is written as 0.0. Allocates.
[[nodiscard]] std::string plugin_state_json(const PluginState& state);
// The record a text holds, or why it holds none.
[[nodiscard]] std::expected<PluginState, std::string> plugin_state_parse(std::string_view text);

// The stream of a record text: N little-endian, then the text.
[[nodiscard]] std::vector<std::uint8_t> state_stream_bytes(std::string_view text);
// The record text inside a stream, without copying it. The announced length is checked against
// the cap and the stream's size before anything is read; bytes after the text are ignored.
[[nodiscard]] std::expected<std::string_view, std::string> state_stream_text(
    std::span<const std::uint8_t> stream);

}  // namespace keld
