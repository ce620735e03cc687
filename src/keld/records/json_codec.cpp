/*
 * Holds the non-template parts of the JSON codecs: building error texts and paths, and reading an
 * f32. A reader reports an error with an empty path, and each enclosing level puts its own member
 * name or index in front as the error travels outwards, so the finished path reads from the
 * outermost value inwards.
 */
#include "keld/records/json_codec.h"

namespace keld {

JsonError json_error_in_member(JsonError inner, std::string_view name) {
    // The empty test must come first, because front() needs a character. An index joins without a
    // dot: "[2].div" under "lfo" becomes "lfo[2].div", while "div" would become "lfo.div".
    if (inner.path.empty() || inner.path.front() == '[')
        inner.path = std::string(name) + inner.path;
    else
        inner.path = std::string(name) + "." + inner.path;
    return inner;
}

// Same joining rule for an index: "div" in element 2 becomes "[2].div", and an empty path becomes
// "[2]".
JsonError json_error_in_element(JsonError inner, std::size_t index) {
    const std::string at = fmt::format("[{}]", index);
    if (inner.path.empty() || inner.path.front() == '[')
        inner.path = at + inner.path;
    else
        inner.path = at + "." + inner.path;
    return inner;
}

std::string json_describe(const JsonNode& n) {
    constexpr std::size_t SHOWN = 40;  // longer texts are cut in messages
    switch (n.kind) {
        case JsonNode::Kind::null:
            return "null";
        case JsonNode::Kind::boolean:
            return fmt::format("boolean `{}`", n.flag);
        case JsonNode::Kind::integer:
            // The sign is kept apart from the magnitude, so "-0" is shown with its minus.
            return fmt::format("integer `{}{}`", n.flag ? "-" : "", n.magnitude);
        case JsonNode::Kind::number:
            return fmt::format("floating point `{}`", n.text.substr(0, SHOWN));
        case JsonNode::Kind::string:
            return fmt::format("string \"{}\"", n.text.substr(0, SHOWN));
        case JsonNode::Kind::array:
            return "sequence";
        case JsonNode::Kind::object:
            return "map";
    }
    return "value";
}

JsonError json_invalid_type(const JsonNode& n, std::string_view expected) {
    return {{}, fmt::format("invalid type: {}, expected {}", json_describe(n), expected)};
}

JsonError json_invalid_length(std::size_t length, std::string_view expected) {
    return {{}, fmt::format("invalid length {}, expected {}", length, expected)};
}

JsonResult<float> JsonCodec<float>::read(const JsonNode& n) {
    if (n.kind == JsonNode::Kind::integer) {
        // One rounding, from the exact integer to the nearest f32.
        const auto v = static_cast<float>(n.magnitude);
        return n.flag ? -v : v;
    }
    if (n.kind != JsonNode::Kind::number) return std::unexpected(json_invalid_type(n, "f32"));
    float v = 0.0f;
    const char* first = n.text.data();
    const char* last = first + n.text.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        // Below f32's smallest value the nearest f32 is a zero; above its largest there is none.
        // The reader let only finite doubles through, so a double that is out of range too is tiny.
        double wide = 0.0;
        const auto [wide_end, wide_ec] = std::from_chars(first, last, wide);
        // For example, 1e-60 fits a double and is below 1, so it reads as zero; 1e-400 fits
        // neither type and does too; 1e39 fits a double but is large, so it fails. The text's
        // first character supplies the zero's sign.
        if (wide_ec == std::errc::result_out_of_range || (wide_ec == std::errc{} && std::fabs(wide) < 1.0))
            return n.text.front() == '-' ? -0.0f : 0.0f;
        return std::unexpected(
            JsonError{{}, fmt::format("invalid value: {}, expected f32", json_describe(n))});
    }
    // `end != last` refuses a text of which only the front part is a number.
    if (ec != std::errc{} || end != last || !std::isfinite(v))
        return std::unexpected(
            JsonError{{}, fmt::format("invalid value: {}, expected f32", json_describe(n))});
    return v;
}

}  // namespace keld
