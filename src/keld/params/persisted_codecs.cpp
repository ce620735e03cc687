/*
 * Writes and reads two record types as JSON, handing the parts to the codecs for strings, vectors
 * and tuples. A theme is written as an object but read from an object or a two-element array, and
 * both forms meet in one helper that decodes the members. A sync entry is a plain tuple in both
 * directions. The first failure ends a read and is returned as the error, so a caller gets a whole
 * record or none.
 */
#include "keld/params/persisted_codecs.h"

#include <tuple>

namespace keld {

namespace {

using Slot = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;

// Decodes the name before the slots, so when both are bad only the name's error is reported. The
// member's name is attached to the error even when the input was the array form.
JsonResult<CustomTheme> theme_from(const JsonNode& name, const JsonNode& slots) {
    auto n = JsonCodec<std::string>::read(name);
    if (!n) return std::unexpected(json_error_in_member(std::move(n.error()), "name"));
    auto s = JsonCodec<std::vector<Slot>>::read(slots);
    if (!s) return std::unexpected(json_error_in_member(std::move(s.error()), "slots"));
    CustomTheme theme{.name = std::move(*n), .slots = {}};
    theme.slots.reserve(s->size());
    for (const auto& [r, g, b] : *s) theme.slots.push_back({r, g, b});
    return theme;
}

}  // namespace

void JsonCodec<CustomTheme>::write(JsonWriter& w, const CustomTheme& theme) {
    w.begin_object();
    w.key("name");
    w.text(theme.name);
    w.key("slots");
    w.begin_array();
    for (const auto& [r, g, b] : theme.slots) JsonCodec<Slot>::write(w, Slot{r, g, b});
    w.end_array();
    w.end_object();
}

JsonResult<CustomTheme> JsonCodec<CustomTheme>::read(const JsonNode& n) {
    constexpr std::string_view EXPECTED = "struct CustomTheme";
    if (n.kind == JsonNode::Kind::array) {
        if (n.items.size() != 2)
            return std::unexpected(json_invalid_length(n.items.size(), "struct CustomTheme with 2 elements"));
        return theme_from(n.items[0], n.items[1]);
    }
    if (n.kind != JsonNode::Kind::object) return std::unexpected(json_invalid_type(n, EXPECTED));
    // The strict reader has already refused a member given twice.
    const JsonNode* name = nullptr;
    // A pointer still null after the loop means the key was absent; a member whose value is JSON
    // null has a node and goes on to its codec.
    const JsonNode* slots = nullptr;
    // keys[m] names items[m]. Other keys are passed over, so an object with extra members still
    // reads.
    for (std::size_t m = 0; m < n.keys.size(); ++m) {
        if (n.keys[m] == "name") name = &n.items[m];
        if (n.keys[m] == "slots") slots = &n.items[m];
    }
    if (name == nullptr) return std::unexpected(JsonError{{}, "missing field `name`"});
    if (slots == nullptr) return std::unexpected(JsonError{{}, "missing field `slots`"});
    return theme_from(*name, *slots);
}

void JsonCodec<MsSyncEntry>::write(JsonWriter& w, const MsSyncEntry& entry) {
    JsonCodec<std::tuple<std::string, std::int32_t>>::write(w, {entry.id, entry.division});
}

JsonResult<MsSyncEntry> JsonCodec<MsSyncEntry>::read(const JsonNode& n) {
    auto pair = JsonCodec<std::tuple<std::string, std::int32_t>>::read(n);
    if (!pair) return std::unexpected(std::move(pair.error()));
    return MsSyncEntry{std::move(std::get<0>(*pair)), std::get<1>(*pair)};
}

}  // namespace keld
