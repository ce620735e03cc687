#pragma once
// Walking the field tables of settings_fields.h at compile time: which rows are records or arrays,
// how many parameter handles each row takes, and every handle in table order with the id it
// stands for. The handle table, `param_slot` and the snapshot builder all count slots the same
// way, through `walk_slots`:
//   a row with a parameter takes one slot per element with a parameter (one for a plain field),
//   then one per element for `with` (one when shared), then one for `gate`;
//   a record takes its rows' slots, an array of records its elements' slots one element after another;
//   a row filled by `derive`, fixed or without a parameter takes none.

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "keld/plugin/settings_fields.h"

namespace keld {

template <typename T>
concept FieldRecord = requires {
    Fields<T>::rows;
};

template <typename T>
struct ArrayShape {
    static constexpr bool is_array = false;
    using Elem = T;
    static constexpr std::size_t size = 1;
};
template <typename E, std::size_t N>
struct ArrayShape<std::array<E, N>> {
    static constexpr bool is_array = true;
    using Elem = E;
    static constexpr std::size_t size = N;
};

template <typename R>
inline constexpr std::size_t ROW_COUNT = std::remove_cvref_t<decltype(Fields<R>::rows)>::size;

// Word k of a space-separated list ("" past its end).
constexpr std::string_view listed_word(std::string_view ids, std::size_t k) {
    std::size_t start = 0;
    for (;;) {
        while (start < ids.size() && ids[start] == ' ') ++start;
        const std::size_t end = std::min(ids.find(' ', start), ids.size());
        if (start == end) return {};
        if (k == 0) return ids.substr(start, end - start);
        --k;
        start = end;
    }
}

// Id of element k of a row's array field ("-" or "" for an element without a parameter).
template <typename Row>
constexpr std::string_view element_base(const Row& row, std::size_t k) {
    return row.elements == Elements::Listed ? listed_word(row.id, k) : row.id;
}
constexpr bool has_param(std::string_view id) {
    return !id.empty() && id != "-";
}

template <typename R>
constexpr std::size_t record_slots();

// Slots of the elements of a row's own field that carry a parameter.
template <typename Row>
constexpr std::size_t id_slots(const Row& row) {
    using Shape = ArrayShape<typename Row::Type>;
    std::size_t n = 0;
    for (std::size_t k = 0; k < Shape::size; ++k) n += has_param(element_base(row, k)) ? 1 : 0;
    return n;
}

// Offset of each element's slot from the row's first, -1 for an element without a parameter.
template <typename Row>
constexpr auto element_slots(const Row& row) {
    std::array<int, ArrayShape<typename Row::Type>::size> out{};
    int n = 0;
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = has_param(element_base(row, k)) ? n++ : -1;
    return out;
}

template <typename Row>
constexpr std::size_t row_slots(const Row& row) {
    using T = typename Row::Type;
    using Shape = ArrayShape<T>;
    if constexpr (FieldRecord<T>) {
        return record_slots<T>();
    } else if constexpr (FieldRecord<typename Shape::Elem>) {
        return Shape::size * record_slots<typename Shape::Elem>();
    } else {
        // A row filled by `derive` names no parameter, so the id alone decides. (Comparing the
        // function pointer here is not a constant expression under the undefined-behaviour
        // sanitizer.)
        if (!has_param(row.id)) return 0;
        const std::size_t n = id_slots(row);
        const std::size_t with = row.with.empty() ? 0 : (row.with_shared ? 1 : n);
        return n + with + (row.gate.empty() ? 0 : 1);
    }
}

template <typename R>
constexpr std::size_t record_slots() {
    std::size_t n = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((n += row_slots(row_at<I>(Fields<R>::rows))), ...);
    }
    (std::make_index_sequence<ROW_COUNT<R>>{});
    return n;
}

// Slots of the rows before each row of R, counted once per record.
template <typename R>
inline constexpr auto ROW_OFFSETS = [] {
    std::array<std::size_t, ROW_COUNT<R> + 1> out{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((out[I + 1] = out[I] + row_slots(row_at<I>(Fields<R>::rows))), ...);
    }
    (std::make_index_sequence<ROW_COUNT<R>>{});
    return out;
}();

template <typename R, std::size_t I>
constexpr std::size_t row_offset() {
    return ROW_OFFSETS<R>[I];
}

// One handle as the walk meets it. The parameter's id is `base`, or element k's name for it by
// `naming` when `per_element`.
struct SlotRef {
    std::size_t slot = 0;
    std::string_view base;
    Elements naming = Elements::Underscore;
    bool per_element = false;
    std::size_t k = 0;
    std::size_t count = 1;   // elements of the group the id names, 1 for a single parameter
    std::size_t stride = 1;  // slots from one element's handle to the next one's
};

// Where a record sits: alone, or as element k of an array of `count` records.
struct ElementOf {
    bool element = false;
    Elements naming = Elements::Underscore;
    std::size_t k = 0, count = 1, stride = 1;
};

template <typename R, typename F>
constexpr void walk_record(F& f, std::size_t& slot, ElementOf where);

template <typename Row, typename F>
constexpr void walk_row(const Row& row, F& f, std::size_t& slot, ElementOf where) {
    using T = typename Row::Type;
    using Shape = ArrayShape<T>;
    using Elem = typename Shape::Elem;
    if constexpr (FieldRecord<T>) {
        walk_record<T>(f, slot, where);
    } else if constexpr (FieldRecord<Elem>) {
        for (std::size_t k = 0; k < Shape::size; ++k) {
            walk_record<Elem>(f, slot, ElementOf{true, row.elements, k, Shape::size, record_slots<Elem>()});
        }
    } else {
        if (row.derive.set || !has_param(row.id)) return;
        const auto as_is = [&](std::string_view id) { f(SlotRef{.slot = slot++, .base = id}); };
        // An id of the row's own elements, or of the element record the row sits in.
        const auto named = [&](std::string_view id, std::size_t k) {
            if constexpr (Shape::is_array) {
                if (row.elements == Elements::Listed) return as_is(id);
                f(SlotRef{.slot = slot++,
                          .base = id,
                          .naming = row.elements,
                          .per_element = true,
                          .k = k,
                          .count = Shape::size});
            } else if (where.element) {
                f(SlotRef{.slot = slot++,
                          .base = id,
                          .naming = where.naming,
                          .per_element = true,
                          .k = where.k,
                          .count = where.count,
                          .stride = where.stride});
            } else {
                as_is(id);
            }
        };
        for (std::size_t k = 0; k < Shape::size; ++k) {
            if (has_param(element_base(row, k))) named(element_base(row, k), k);
        }
        if (!row.with.empty()) {
            if (row.with_shared) {
                as_is(row.with);
            } else {
                for (std::size_t k = 0; k < Shape::size; ++k) named(row.with, k);
            }
        }
        if (!row.gate.empty()) as_is(row.gate);
    }
}

template <typename R, typename F>
constexpr void walk_record(F& f, std::size_t& slot, ElementOf where) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (walk_row(row_at<I>(Fields<R>::rows), f, slot, where), ...);
    }
    (std::make_index_sequence<ROW_COUNT<R>>{});
}

// Every handle, in slot order: the fields of `Settings`, then the parameters read beside them.
template <typename F>
constexpr void walk_slots(F&& f) {
    std::size_t slot = 0;
    walk_record<Settings>(f, slot, ElementOf{});
    for (const BesideParam& p : BESIDE_PARAMS) {
        for (std::size_t k = 0; k < p.count; ++k) {
            if (p.count == 1) {
                f(SlotRef{.slot = slot++, .base = p.id});
            } else {
                f(SlotRef{.slot = slot++, .base = p.id, .per_element = true, .k = k, .count = p.count});
            }
        }
    }
}

inline constexpr std::size_t SNAPSHOT_PARAM_COUNT = [] {
    std::size_t n = record_slots<Settings>();
    for (const BesideParam& p : BESIDE_PARAMS) n += p.count;
    return n;
}();

}  // namespace keld
