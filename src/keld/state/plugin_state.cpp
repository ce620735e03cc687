#include "keld/state/plugin_state.h"

#include <cmath>

#include <fmt/format.h>

#include "keld/records/json_codec.h"

namespace keld {

namespace {

// [SECTION] Reading

std::expected<StoredParamValue, std::string> read_stored_value(const JsonNode& n) {
    if (n.kind != JsonNode::Kind::object || n.keys.size() != 1)
        return std::unexpected(
            std::string("expected an object with one of \"f32\", \"i32\", \"bool\", \"string\""));
    const std::string& kind = n.keys[0];
    const JsonNode& value = n.items[0];
    if (kind == "f32") {
        auto v = JsonCodec<float>::read(value);
        if (!v) return std::unexpected(v.error().describe());
        return StoredParamValue::of_f32(*v);
    }
    if (kind == "i32") {
        auto v = JsonCodec<std::int32_t>::read(value);
        if (!v) return std::unexpected(v.error().describe());
        return StoredParamValue::of_i32(*v);
    }
    if (kind == "bool") {
        auto v = JsonCodec<bool>::read(value);
        if (!v) return std::unexpected(v.error().describe());
        return StoredParamValue::of_bool(*v);
    }
    if (kind == "string") {
        auto v = JsonCodec<std::string>::read(value);
        if (!v) return std::unexpected(v.error().describe());
        return StoredParamValue{.kind = StoredParamValue::Kind::string, .text = std::move(*v)};
    }
    return std::unexpected(fmt::format("unknown kind `{}`", kind.substr(0, 40)));
}

}  // namespace

std::expected<PluginState, std::string> plugin_state_parse(std::string_view text) {
    auto root = json_parse(text, STATE_MAX_DEPTH);
    if (!root) return std::unexpected(std::move(root.error()));
    if (root->kind != JsonNode::Kind::object)
        return std::unexpected(std::string("the record is not an object"));
    PluginState state;
    bool has_params = false, has_fields = false;
    for (std::size_t m = 0; m < root->keys.size(); ++m) {
        const std::string& name = root->keys[m];
        JsonNode& value = root->items[m];
        if (name == "version") {
            if (value.kind != JsonNode::Kind::string)
                return std::unexpected(std::string("version: expected a string"));
            state.version = std::move(value.text);
        } else if (name == "params") {
            if (value.kind != JsonNode::Kind::object)
                return std::unexpected(std::string("params: expected an object"));
            has_params = true;
            for (std::size_t p = 0; p < value.keys.size(); ++p) {
                auto stored = read_stored_value(value.items[p]);
                if (!stored)
                    return std::unexpected(
                        fmt::format("params.{}: {}", value.keys[p].substr(0, 40), stored.error()));
                state.params.emplace(std::move(value.keys[p]), std::move(*stored));
            }
        } else if (name == "fields") {
            if (value.kind != JsonNode::Kind::object)
                return std::unexpected(std::string("fields: expected an object"));
            has_fields = true;
            for (std::size_t f = 0; f < value.keys.size(); ++f) {
                if (value.items[f].kind != JsonNode::Kind::string)
                    return std::unexpected(
                        fmt::format("fields.{}: expected a string", value.keys[f].substr(0, 40)));
                state.fields.emplace(std::move(value.keys[f]), std::move(value.items[f].text));
            }
        }
        // Other members are passed over.
    }
    if (!has_params) return std::unexpected(std::string("missing field `params`"));
    if (!has_fields) return std::unexpected(std::string("missing field `fields`"));
    return state;
}

// [SECTION] Writing

std::string plugin_state_json(const PluginState& state) {
    JsonWriter w;
    w.begin_object();
    w.key("version");
    w.text(state.version);
    w.key("params");
    w.begin_object();
    for (const auto& [id, value] : state.params) {
        w.key(id);
        w.begin_object();
        switch (value.kind) {
            case StoredParamValue::Kind::f32:
                w.key("f32");
                w.f32(value.f32, 0.0f);
                break;
            case StoredParamValue::Kind::i32:
                w.key("i32");
                w.integer(std::int64_t{value.i32});
                break;
            case StoredParamValue::Kind::boolean:
                w.key("bool");
                w.boolean(value.boolean);
                break;
            case StoredParamValue::Kind::string:
                w.key("string");
                w.text(value.text);
                break;
        }
        w.end_object();
    }
    w.end_object();
    w.key("fields");
    w.begin_object();
    for (const auto& [key, text] : state.fields) {
        w.key(key);
        w.text(text);
    }
    w.end_object();
    w.end_object();
    return w.take();
}

// [SECTION] Stream

std::vector<std::uint8_t> state_stream_bytes(std::string_view text) {
    std::vector<std::uint8_t> out(STATE_LENGTH_BYTES + text.size());
    const std::uint64_t n = text.size();
    for (std::size_t i = 0; i < STATE_LENGTH_BYTES; ++i) out[i] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(text.begin(), text.end(), out.begin() + STATE_LENGTH_BYTES);
    return out;
}

std::expected<std::string_view, std::string> state_stream_text(std::span<const std::uint8_t> stream) {
    if (stream.size() < STATE_LENGTH_BYTES)
        return std::unexpected(fmt::format("the stream ends after {} of the 8 length bytes", stream.size()));
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < STATE_LENGTH_BYTES; ++i) n |= std::uint64_t{stream[i]} << (8 * i);
    if (n > MAX_STATE_TEXT_BYTES)
        return std::unexpected(fmt::format("the stream announces {} bytes, more than the {} a state may hold",
                                           n, MAX_STATE_TEXT_BYTES));
    const std::size_t available = stream.size() - STATE_LENGTH_BYTES;
    if (n > available)
        return std::unexpected(fmt::format("the stream announces {} bytes but holds {}", n, available));
    return std::string_view(reinterpret_cast<const char*>(stream.data()) + STATE_LENGTH_BYTES,
                            static_cast<std::size_t>(n));
}

}  // namespace keld
