// Settings snapshot: the field tables walked into one `Settings` record.
//
// Index
// - [SECTION] Conversions
// - [SECTION] Fields filled by a function of their own
// - [SECTION] Walking the tables
// - [SECTION] build_settings

#include "keld/plugin/settings_snapshot.h"

#include <algorithm>
#include <cmath>

#include "keld/dsp/gain.h"
#include "keld/plugin/field_walk.h"
#include "keld/plugin/note_map.h"

namespace keld {

// [SECTION] Conversions

namespace {

constexpr ParamSlot slot_at(std::size_t slot) noexcept {
    return {.index = static_cast<std::uint16_t>(slot)};
}

// Linear gain of a level in dB that reads as silence at or below `floor_db`.
float gain_above(float db, float floor_db) noexcept {
    return db <= floor_db ? 0.0f : std::exp(db * DB_TO_GAIN);
}

// The walk is written as templates but must cost what straight code costs: every step is inlined
// into build_settings (always_inline), so each handle's slot is a constant and each conversion a
// few instructions.

// Row I of R's conversion of the parameter in `slot` (and `with`, for the rows that read two).
template <typename R, std::size_t I, typename T>
[[gnu::always_inline]] inline T convert(const ParamHandles& p, std::size_t slot, std::size_t with) noexcept {
    constexpr const auto& row = row_at<I>(Fields<R>::rows);
    const ParamSlot s = slot_at(slot);
    if constexpr (row.kind == Kind::Plain) {
        return T(p.value(s));
    } else if constexpr (row.kind == Kind::Percent) {
        return p.pct(s);
    } else if constexpr (row.kind == Kind::On) {
        return p.on(s);
    } else if constexpr (row.kind == Kind::Integer) {
        return p.integer(s);
    } else if constexpr (row.kind == Kind::Index) {
        return p.index(s);
    } else if constexpr (row.kind == Kind::Clamp) {
        return static_cast<T>(
            p.clamped(s, static_cast<std::int32_t>(row.lo), static_cast<std::int32_t>(row.hi)));
    } else if constexpr (row.kind == Kind::Table) {
        return static_cast<T>(row.table[static_cast<std::size_t>(
            p.clamped(s, 0, static_cast<std::int32_t>(row.table.size()) - 1))]);
    } else if constexpr (row.kind == Kind::ClampedPercent) {
        return std::clamp(p.pct(s), row.lo, row.hi) * row.arg;
    } else if constexpr (row.kind == Kind::GainAbove) {
        return gain_above(p.value(s), row.arg);
    } else if constexpr (row.kind == Kind::ZeroAtOrBelow) {
        const float v = p.value(s);
        return v <= row.arg ? 0.0f : v;
    } else if constexpr (row.kind == Kind::PlusPercentOf) {
        return p.value(s) + row.arg * p.pct(slot_at(with));
    } else if constexpr (row.kind == Kind::Crossover) {
        // The upper frequency of a crossover pair stays at least a quarter above the lower one.
        return std::max(p.value(s), p.value(slot_at(with)) * 1.25f);
    } else if constexpr (row.kind == Kind::Behind) {
        return behind_front(p.on(slot_at(with)), p.value(s)).behind;
    } else if constexpr (row.kind == Kind::Front) {
        return behind_front(p.on(slot_at(with)), p.value(s)).front;
    } else if constexpr (row.kind == Kind::VoiceScale) {
        switch (p.integer(s)) {
            case 1:
                return OptionalBool::True;  // "In Scale"
            case 2:
                return OptionalBool::False;  // "Fixed"
            default:
                return OptionalBool::Absent;  // "Global": follows the harmony's mode
        }
    } else {
        static_assert(row.kind == Kind::None, "a conversion without a case");
    }
}

}  // namespace

// [SECTION] Fields filled by a function of their own

// Harmony on with at least one voice on: every voice's `on` already says both.
void derive_harm_enabled(SnapshotSource&, TuneSettings& out) noexcept {
    out.harm_enabled = std::ranges::any_of(out.harm, [](const HarmVoice& v) { return v.on; });
}

void derive_tune_mask(SnapshotSource& src, TuneSettings& out) noexcept {
    out.mask = note_map(src.params);
}

// The same map as the tuner's, computed once per snapshot.
void derive_arp_mask(SnapshotSource&, Settings& out) noexcept {
    out.arp.mask = out.tune.mask;
}

void derive_arp_steps(SnapshotSource& src, ArpSettings& out) noexcept {
    out.steps = read_arp_steps(src);
}

void derive_stage_opts(SnapshotSource& src, Settings& out) noexcept {
    out.stage_opts = read_stage_opts(src);
}

void derive_pad_fx(SnapshotSource& src, Settings& out) noexcept {
    out.pad_fx = read_pad_fx(src);
}

std::uint32_t place_off_read(SnapshotSource& src) noexcept {
    return read_place_off(src);
}

std::uint32_t place_off_last(SnapshotSource& src) noexcept {
    return src.memory.place_off;
}

// [SECTION] Walking the tables

namespace {

template <typename R>
[[gnu::always_inline]] inline void fill_record(SnapshotSource& src, R& out, std::size_t base) noexcept;

// The elements of row I's array field, unrolled: each element's slot is a constant.
template <typename R, std::size_t I, typename A, std::size_t... K>
[[gnu::always_inline]] inline void fill_elements(const ParamHandles& p, A& field, std::size_t at,
                                                 std::uint32_t skip, std::index_sequence<K...>) noexcept {
    constexpr const auto& row = row_at<I>(Fields<R>::rows);
    constexpr auto pos = element_slots(row);
    constexpr std::size_t n = id_slots(row);
    const auto one = [&]<std::size_t E>(std::integral_constant<std::size_t, E>) {
        if constexpr (pos[E] >= 0) {
            if (((skip >> E) & 1u) != 0) return;
            const std::size_t with = at + n + (row.with_shared ? 0 : E);
            field[E] = convert<R, I, typename A::value_type>(p, at + static_cast<std::size_t>(pos[E]), with);
        }
    };
    (one(std::integral_constant<std::size_t, K>{}), ...);
}

// Row I of R into `out`, its handles from slot `base` + the rows before it on.
template <typename R, std::size_t I>
[[gnu::always_inline]] inline void fill_row(SnapshotSource& src, R& out, std::size_t base) noexcept {
    constexpr const auto& row = row_at<I>(Fields<R>::rows);
    using T = typename std::remove_cvref_t<decltype(row)>::Type;
    using Shape = ArrayShape<T>;
    using Elem = typename Shape::Elem;
    const std::size_t at = base + row_offset<R, I>();
    T& field = out.*row.member;
    if constexpr (row.derive.set && !FieldRecord<T>) {
        // Filled after the other rows, by derive_row.
    } else if constexpr (FieldRecord<T>) {
        fill_record(src, field, at);
    } else if constexpr (FieldRecord<Elem>) {
        constexpr std::size_t stride = record_slots<Elem>();
        for (std::size_t k = 0; k < Shape::size; ++k) fill_record(src, field[k], at + k * stride);
    } else if constexpr (row.kind == Kind::Fixed) {
        field = static_cast<T>(row.arg);
    } else if constexpr (has_param(row.id)) {
        static_assert(row.kind != Kind::None, "a row with a parameter needs a conversion");
        const ParamHandles& p = src.params;
        constexpr std::size_t n = id_slots(row);
        constexpr std::size_t gate_at = n + (row.with.empty() ? 0 : (row.with_shared ? 1 : n));
        if constexpr (!row.gate.empty()) {
            if (!p.on(slot_at(at + gate_at))) return;  // switched off: the initial value stays
        }
        if constexpr (Shape::is_array) {
            static_assert(!row.skip.set || Shape::size <= 32, "one skip bit per element");
            std::uint32_t skip = 0;
            if constexpr (row.skip.set) {
                constexpr auto skip_bits = row.skip.fn;
                skip = skip_bits(src);
            }
            fill_elements<R, I>(p, field, at, skip, std::make_index_sequence<Shape::size>{});
        } else {
            field = convert<R, I, T>(p, at, at + n);
        }
    }
}

template <typename R, std::size_t I>
[[gnu::always_inline]] inline void derive_row(SnapshotSource& src, R& out) noexcept {
    constexpr auto derive = row_at<I>(Fields<R>::rows).derive;
    if constexpr (derive.set) derive.fn(src, out);  // a direct call, not one through the table
}

template <typename R, std::size_t... I>
[[gnu::always_inline]] inline void fill_rows(SnapshotSource& src, R& out, std::size_t base,
                                             std::index_sequence<I...>) noexcept {
    (fill_row<R, I>(src, out, base), ...);
    (derive_row<R, I>(src, out), ...);
}

template <typename R>
[[gnu::always_inline]] inline void fill_record(SnapshotSource& src, R& out, std::size_t base) noexcept {
    fill_rows(src, out, base, std::make_index_sequence<ROW_COUNT<R>>{});
}

}  // namespace

// [SECTION] build_settings

Settings build_settings(SnapshotSource& src) noexcept {
    // Fields without a parameter keep the initial values of a new record.
    Settings s;
    fill_record(src, s, 0);
    return s;
}

namespace {

template <typename T>
std::uint64_t generation_of(const fw::Persisted<T>* field) noexcept {
    return field != nullptr ? field->generation() : 0;
}

}  // namespace

const Settings& kept_settings(SnapshotSource& src) noexcept {
    // Loaded before the walk reads anything: a change made during the walk is walked again next time.
    const fw::ParamChanges* changes = src.params.changes();
    const SnapshotFields& f = src.fields;
    const SnapshotStamp now{.params = changes != nullptr ? changes->count() : 0,
                            .fields = {generation_of(f.section_opts), generation_of(f.place_off),
                                       generation_of(f.pad_cfg), generation_of(f.arp_grid)}};
    if (changes != nullptr && src.kept_at == now) return src.kept;
    src.read_missed = false;
    src.kept = build_settings(src);
    // A field read past its busy lock still holds the old value, though its generation may be new.
    if (changes != nullptr && !src.read_missed)
        src.kept_at = now;
    else
        src.kept_at.reset();
    return src.kept;
}

}  // namespace keld
