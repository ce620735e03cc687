#pragma once
// Typed JSON forms of stored records, on top of the strict reader and the writer.
//
// `JsonCodec<T>` reads and writes one value of type T: bool, the fixed-width integers (only a
// JSON integer within the type's range: no fraction, no exponent, no minus on a non-zero
// unsigned), f32 (any JSON number, rounded once to the nearest f32; null and values beyond f32's
// range fail), text, lists, fixed-length lists, optional values (null is none) and tuples (an array of
// exactly that many elements). A record describes itself as a `JsonRecord`: its members in write order, which
// of them a text must give, and the record its missing members come from.
//
// Readers never clamp and never resize: values and lengths are taken as read. All functions are
// pure. [thread-safe]
//
// Index
// - [SECTION] Errors
// - [SECTION] Values
// - [SECTION] Records
// - [SECTION] Whole texts

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "keld/records/json_node.h"
#include "keld/records/json_read.h"
#include "keld/records/json_write.h"

namespace keld {

// [SECTION] Errors

struct JsonError {
    std::string path;     // where in the value, "lfo[2].div"; empty for the value itself
    std::string message;  // what was wrong, "invalid value: integer `256`, expected u8"
    // "lfo[2].div: invalid value: ..." or the message alone.
    [[nodiscard]] std::string describe() const { return path.empty() ? message : path + ": " + message; }
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

// The error `inner` as seen from the enclosing value: under member `name` or element `index`.
[[nodiscard]] JsonError json_error_in_member(JsonError inner, std::string_view name);
[[nodiscard]] JsonError json_error_in_element(JsonError inner, std::size_t index);

// "null", "integer `5`", "floating point `10.0`", "string \"x\"", "sequence", "map".
[[nodiscard]] std::string json_describe(const JsonNode& node);
[[nodiscard]] JsonError json_invalid_type(const JsonNode& node, std::string_view expected);
[[nodiscard]] JsonError json_invalid_length(std::size_t length, std::string_view expected);

// [SECTION] Values

template <class T>
struct JsonCodec;

template <>
struct JsonCodec<bool> {
    static void write(JsonWriter& w, bool v) { w.boolean(v); }
    static JsonResult<bool> read(const JsonNode& n) {
        if (n.kind != JsonNode::Kind::boolean) return std::unexpected(json_invalid_type(n, "a boolean"));
        return n.flag;
    }
};

template <std::integral I>
requires(!std::same_as<I, bool>) struct JsonCodec<I> {
    // Bytes 1, 2, 4, 8 give the names' index 0..3.
    static constexpr std::size_t WIDTH_INDEX = std::bit_width(sizeof(I)) - 1;
    static constexpr std::string_view NAME =
        std::is_signed_v<I> ? std::array<std::string_view, 4>{"i8", "i16", "i32", "i64"}[WIDTH_INDEX]
                            : std::array<std::string_view, 4>{"u8", "u16", "u32", "u64"}[WIDTH_INDEX];

    static void write(JsonWriter& w, I v) {
        if constexpr (std::is_signed_v<I>)
            w.integer(static_cast<std::int64_t>(v));
        else
            w.integer(static_cast<std::uint64_t>(v));
    }
    static JsonResult<I> read(const JsonNode& n) {
        if (n.kind != JsonNode::Kind::integer) return std::unexpected(json_invalid_type(n, NAME));
        // Largest magnitude on each side: for i8 127 and 128, for u8 255 and 0.
        constexpr std::uint64_t MAX_POSITIVE = static_cast<std::uint64_t>(std::numeric_limits<I>::max());
        constexpr std::uint64_t MAX_NEGATIVE = std::is_signed_v<I> ? MAX_POSITIVE + 1 : 0;
        if (n.magnitude > (n.flag ? MAX_NEGATIVE : MAX_POSITIVE))
            return std::unexpected(
                JsonError{{}, fmt::format("invalid value: {}, expected {}", json_describe(n), NAME)});
        if (n.flag) return static_cast<I>(-static_cast<std::int64_t>(n.magnitude - 1) - 1);
        return static_cast<I>(n.magnitude);
    }
};

template <>
struct JsonCodec<float> {
    // A list element has no default of its own: a non-finite one is written as 0.0.
    static void write(JsonWriter& w, float v) { w.f32(v, 0.0f); }
    static JsonResult<float> read(const JsonNode& n);
};

template <>
struct JsonCodec<std::string> {
    static void write(JsonWriter& w, const std::string& v) { w.text(v); }
    static JsonResult<std::string> read(const JsonNode& n) {
        if (n.kind != JsonNode::Kind::string) return std::unexpected(json_invalid_type(n, "a string"));
        return n.text;
    }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static void write(JsonWriter& w, const std::vector<T>& list) {
        w.begin_array();
        for (const T& item : list) JsonCodec<T>::write(w, item);
        w.end_array();
    }
    static JsonResult<std::vector<T>> read(const JsonNode& n) {
        if (n.kind != JsonNode::Kind::array) return std::unexpected(json_invalid_type(n, "a sequence"));
        std::vector<T> list;
        list.reserve(n.items.size());
        for (std::size_t i = 0; i < n.items.size(); ++i) {
            auto item = JsonCodec<T>::read(n.items[i]);
            if (!item) return std::unexpected(json_error_in_element(std::move(item.error()), i));
            list.push_back(std::move(*item));
        }
        return list;
    }
};

// A fixed-length list: an array of exactly N elements.
template <class T, std::size_t N>
struct JsonCodec<std::array<T, N>> {
    static void write(JsonWriter& w, const std::array<T, N>& list) {
        w.begin_array();
        for (const T& item : list) JsonCodec<T>::write(w, item);
        w.end_array();
    }
    static JsonResult<std::array<T, N>> read(const JsonNode& n) {
        const std::string expected = fmt::format("an array of {} elements", N);
        if (n.kind != JsonNode::Kind::array) return std::unexpected(json_invalid_type(n, expected));
        if (n.items.size() != N) return std::unexpected(json_invalid_length(n.items.size(), expected));
        std::array<T, N> list{};
        for (std::size_t i = 0; i < N; ++i) {
            auto item = JsonCodec<T>::read(n.items[i]);
            if (!item) return std::unexpected(json_error_in_element(std::move(item.error()), i));
            list[i] = std::move(*item);
        }
        return list;
    }
};

template <class T>
struct JsonCodec<std::optional<T>> {
    static void write(JsonWriter& w, const std::optional<T>& v) {
        if (v)
            JsonCodec<T>::write(w, *v);
        else
            w.null();
    }
    static JsonResult<std::optional<T>> read(const JsonNode& n) {
        if (n.kind == JsonNode::Kind::null) return std::optional<T>{};
        auto value = JsonCodec<T>::read(n);
        if (!value) return std::unexpected(std::move(value.error()));
        return std::optional<T>(std::move(*value));
    }
};

// A tuple is an array of exactly its element count: [u8, u8, CopyOpt], [id, value].
template <class... Ts>
struct JsonCodec<std::tuple<Ts...>> {
    using Tuple = std::tuple<Ts...>;
    static constexpr std::size_t SIZE = sizeof...(Ts);

    static void write(JsonWriter& w, const Tuple& t) {
        w.begin_array();
        std::apply([&](const auto&... e) { (JsonCodec<std::remove_cvref_t<decltype(e)>>::write(w, e), ...); },
                   t);
        w.end_array();
    }
    static JsonResult<Tuple> read(const JsonNode& n) {
        const std::string expected = fmt::format("a tuple of size {}", SIZE);
        if (n.kind != JsonNode::Kind::array) return std::unexpected(json_invalid_type(n, expected));
        if (n.items.size() != SIZE) return std::unexpected(json_invalid_length(n.items.size(), expected));
        Tuple t;
        std::optional<JsonError> error;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (read_element<I>(n.items[I], t, error), ...);
        }
        (std::index_sequence_for<Ts...>{});
        if (error) return std::unexpected(std::move(*error));
        return t;
    }

  private:
    template <std::size_t I>
    static void read_element(const JsonNode& n, Tuple& t, std::optional<JsonError>& error) {
        if (error) return;
        auto v = JsonCodec<std::tuple_element_t<I, Tuple>>::read(n);
        if (v)
            std::get<I>(t) = std::move(*v);
        else
            error = json_error_in_element(std::move(v.error()), I);
    }
};

// [SECTION] Records

// One member of a record: its name, whether a text must give it, and how it is written and read.
template <class R>
struct JsonField {
    std::string_view name;
    bool required;
    // `fallback` supplies the value written for a non-finite f32 member.
    void (*write)(JsonWriter& w, const R& record, const R& fallback);
    std::optional<JsonError> (*read)(const JsonNode& value, R& record);
};

template <class M>
struct JsonMemberOf;
template <class R, class T>
struct JsonMemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

enum class JsonNeed : std::uint8_t { optional, required };
// The field tables' word for a field a record cannot do without.
inline constexpr JsonNeed JSON_REQUIRED = JsonNeed::required;

// The field for data member `Member`, written and read by its type's codec.
template <auto Member>
constexpr JsonField<typename JsonMemberOf<decltype(Member)>::Record> json_field(
    std::string_view name, JsonNeed need = JsonNeed::optional) {
    using R = typename JsonMemberOf<decltype(Member)>::Record;
    using T = typename JsonMemberOf<decltype(Member)>::Type;
    return {name, need == JsonNeed::required,
            [](JsonWriter& w, const R& r, const R& fallback) {
                if constexpr (std::same_as<T, float>)
                    w.f32(r.*Member, fallback.*Member);
                else
                    JsonCodec<T>::write(w, r.*Member);
            },
            [](const JsonNode& n, R& r) -> std::optional<JsonError> {
                auto v = JsonCodec<T>::read(n);
                if (!v) return std::move(v.error());
                r.*Member = std::move(*v);
                return std::nullopt;
            }};
}

template <class R>
struct JsonRecord {
    std::string_view name;                 // errors expect "struct <name>"
    std::span<const JsonField<R>> fields;  // in write order, which is also the array form's order
    std::size_t min_elements;              // the shortest array form that gives every required member
    R (*defaults)();                       // supplies what a text leaves out
};

// An object with every member in write order.
template <class R>
void json_write_record(JsonWriter& w, const R& record, const JsonRecord<R>& form) {
    const R fallback = form.defaults();
    w.begin_object();
    for (const auto& field : form.fields) {
        w.key(field.name);
        field.write(w, record, fallback);
    }
    w.end_object();
}

// An object (members in any order, other names skipped, a missing required member fails) or an
// array of the members in write order (at least `min_elements`, at most all of them).
template <class R>
JsonResult<R> json_read_record(const JsonNode& n, const JsonRecord<R>& form) {
    const std::string expected = fmt::format("struct {}", form.name);
    R record = form.defaults();
    if (n.kind == JsonNode::Kind::array) {
        if (n.items.size() < form.min_elements || n.items.size() > form.fields.size())
            return std::unexpected(json_invalid_length(
                n.items.size(), fmt::format("{} with {} elements", expected, form.fields.size())));
        for (std::size_t i = 0; i < n.items.size(); ++i)
            if (auto error = form.fields[i].read(n.items[i], record))
                return std::unexpected(json_error_in_member(std::move(*error), form.fields[i].name));
        return record;
    }
    if (n.kind != JsonNode::Kind::object) return std::unexpected(json_invalid_type(n, expected));
    std::vector<bool> seen(form.fields.size(), false);
    for (std::size_t m = 0; m < n.keys.size(); ++m) {
        const auto field = std::ranges::find(form.fields, std::string_view(n.keys[m]), &JsonField<R>::name);
        if (field == form.fields.end()) continue;
        const auto index = static_cast<std::size_t>(field - form.fields.begin());
        if (seen[index])
            return std::unexpected(JsonError{{}, fmt::format("duplicate field `{}`", field->name)});
        seen[index] = true;
        if (auto error = field->read(n.items[m], record))
            return std::unexpected(json_error_in_member(std::move(*error), field->name));
    }
    for (std::size_t i = 0; i < form.fields.size(); ++i)
        if (form.fields[i].required && !seen[i])
            return std::unexpected(JsonError{{}, fmt::format("missing field `{}`", form.fields[i].name)});
    return record;
}

// [SECTION] Whole texts

// A persisted field's text: one value, only white space after it, 127 levels of nesting.
template <class T>
JsonResult<T> json_read_text(std::string_view text) {
    auto node = json_parse(text);
    if (!node) return std::unexpected(JsonError{{}, std::move(node.error())});
    return JsonCodec<T>::read(*node);
}

template <class T>
std::string json_write_text(const T& value, JsonLayout layout = JsonLayout::compact) {
    JsonWriter w(layout);
    JsonCodec<T>::write(w, value);
    return w.take();
}

}  // namespace keld
