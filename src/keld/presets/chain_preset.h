#pragma once
// A chain preset: a whole section layout under a name (the section order, the section copies with
// their places, options, names and settings), and the seven section kinds that can have copies.
//
// JSON form: an object with the nine keys of `ChainPreset` in member order, each optional (a
// missing key is its empty value, other keys are skipped, a key given twice makes the record
// unreadable), or an array of up to nine values in the same order. A vals value that is not a
// finite number is written as null and reads back as NaN; loading a chain skips it.
// [thread-safe] for everything below.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/chain_side.h"
#include "keld/records/copy_opt_json.h"
#include "keld/records/json_codec.h"
#include "keld/records/section_order.h"

namespace keld {

// [SECTION] Copy kinds

// The section kinds that can have copies, numbered as in "section-copies".
enum class CopyKind : std::uint8_t { eq, dynamics, tone, fx, rack, delay, reverb };

struct CopyKindRow {
    std::string_view title;      // the section title `param_section` gives its parameters
    std::string_view on_switch;  // the section's on switch, without a copy prefix
    SectionId section;           // the section itself in the chain order
};

inline constexpr std::array<CopyKindRow, 7> COPY_KINDS{{
    {"EQ", "eq_on", section::EQ},
    {"DYNAMICS", "d_on", section::DYNAMICS},
    {"TONE", "e_on", section::TONE},
    {"FX", "f_on", section::FX},
    {"RACK", "rk_on", section::RACK},
    {"DELAY", "dly_on", section::DELAY},
    {"REVERB", "rev_on", section::REVERB},
}};

// The row of a kind number; none beyond the table.
[[nodiscard]] constexpr const CopyKindRow* copy_kind_row(std::uint8_t kind) noexcept {
    return kind < COPY_KINDS.size() ? &COPY_KINDS[kind] : nullptr;
}

// Slots 0..3 reach the copy parameters "x2_".."x5_"; higher slots are carried but reach none.
inline constexpr std::uint8_t CHAIN_COPY_SLOT_MAX = 3;

// [SECTION] The record

// A copy's setting: kind, slot, the parameter id without the copy prefix, the plain value.
struct ChainValue {
    std::uint8_t kind = 0;
    std::uint8_t slot = 0;
    std::string id;
    float value = 0.0f;
    // Compares the bytes of the value, so a NaN read from null equals itself.
    bool operator==(const ChainValue& o) const noexcept;
};

struct ChainPreset {
    std::string name;                    // identity of a user chain (exact bytes)
    std::string desc;                    // hover text; empty for captured chains
    std::vector<std::uint8_t> order;     // section order as stored; loaded through normalize_order
    std::vector<SectionCopy> tabs;       // -> "section-copies"
    std::vector<SectionCopyAt> at;       // -> "section-copies-at"
    std::vector<SectionCopyOpt> opts;    // -> "section-copies-opts"
    std::vector<SectionCopyName> names;  // -> "section-copies-names", carried unchanged
    bool order_only = false;             // a named section order: loading changes only the order
    std::vector<ChainValue> vals;
    bool operator==(const ChainPreset&) const = default;
};

template <>
struct JsonCodec<ChainValue> {
    static void write(JsonWriter& w, const ChainValue& v);
    static JsonResult<ChainValue> read(const JsonNode& n);
};
template <>
struct JsonCodec<ChainPreset> {
    static void write(JsonWriter& w, const ChainPreset& p);
    static JsonResult<ChainPreset> read(const JsonNode& n);
};

}  // namespace keld
