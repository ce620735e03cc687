#pragma once
// The parameters the settings snapshot reads, resolved once from the parameter map into a fixed
// table of handles, so that a snapshot reads each value with one atomic load and no id lookup.
// The table is laid out by walking the field tables (field_walk.h). Code outside the walk names a
// parameter by its id through `param_slot("tmpown")`, checked at compile time; element k (0-based)
// of a group is `param_slot("n").at(k)`.

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "framework/param.h"
#include "framework/param_list.h"
#include "keld/dsp/float_convert.h"
#include "keld/plugin/field_walk.h"

namespace keld {

// Position of a parameter in the handle table; `at(k)` is element k (0-based) of a group.
struct ParamSlot {
    std::uint16_t index = 0;
    std::uint16_t count = 1;
    std::uint16_t stride = 1;
    [[nodiscard]] constexpr ParamSlot at(std::size_t k) const noexcept {
        // An element past the group reads its last one: never outside the table.
        const std::size_t e = k < count ? k : count - 1u;
        return {static_cast<std::uint16_t>(index + e * stride), 1, 1};
    }
};

// The slot of an id the field tables or the parameters beside them name (the first place it
// appears; a group's element 0); an id in neither does not compile.
consteval ParamSlot param_slot(std::string_view id) {
    bool found = false;
    ParamSlot out{};
    walk_slots([&](const SlotRef& r) {
        if (found || r.base != id || r.k != 0) return;
        found = true;
        out = {static_cast<std::uint16_t>(r.slot), static_cast<std::uint16_t>(r.per_element ? r.count : 1),
               static_cast<std::uint16_t>(r.stride)};
    });
    if (!found) throw "parameter id not in the snapshot's tables";
    return out;
}

// saturating_cast<std::int32_t>(std::round(v)) for every float (halves away from zero, NaN 0), checked
// over all of them, without a call into the maths library: a snapshot rounds about fifty values.
[[nodiscard]] inline std::int32_t rounded_int32(float v) noexcept {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    const auto whole = static_cast<std::int32_t>(v);   // toward zero
    const float frac = v - static_cast<float>(whole);  // exact: whole and v are within a factor of 2
    return whole + (frac >= 0.5f ? 1 : 0) - (frac <= -0.5f ? 1 : 0);
}

// Current plain values (modulation included) through handles resolved once. The parameters must
// outlive the handles. Reads are single atomic loads. [thread-safe]
class ParamHandles {
  public:
    // Resolves every row against a parameter map (ids as the host sees them). Names every id the
    // map lacks. Allocates while it runs. [main-thread]
    static std::expected<ParamHandles, std::string> resolve(std::span<const fw::ParamEntry> map);

    [[nodiscard]] float value(ParamSlot s) const noexcept { return params_[s.index]->plain_value(); }
    [[nodiscard]] float pct(ParamSlot s) const noexcept { return value(s) / 100.0f; }
    [[nodiscard]] bool on(ParamSlot s) const noexcept { return value(s) > 0.5f; }
    [[nodiscard]] std::int32_t integer(ParamSlot s) const noexcept { return rounded_int32(value(s)); }
    // An integer parameter as an index: a negative value counts as 0.
    [[nodiscard]] std::uint64_t index(ParamSlot s) const noexcept {
        const std::int32_t v = integer(s);
        return v < 0 ? 0u : static_cast<std::uint64_t>(v);
    }
    // Integer clamped into lo .. hi.
    [[nodiscard]] std::int32_t clamped(ParamSlot s, std::int32_t lo, std::int32_t hi) const noexcept {
        const std::int32_t v = integer(s);
        return v < lo ? lo : (v > hi ? hi : v);
    }
    // The count every handle's parameter reports its changes to; null when they do not all
    // report to one. [thread-safe]
    [[nodiscard]] const fw::ParamChanges* changes() const noexcept { return changes_; }

  private:
    std::array<const fw::Param*, SNAPSHOT_PARAM_COUNT> params_{};
    const fw::ParamChanges* changes_ = nullptr;
};

}  // namespace keld
