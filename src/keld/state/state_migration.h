#pragma once
// Upgrade of state records saved by older releases: before anything of a record is applied,
// `migrate_state` rewrites its "params" and "fields" into the present forms. Each step is gated
// by the record's version (only its first two components count) and none fails: a text a step
// cannot read stays as it was.
//
//   before 0.25  the delay division list grew from 15 to 20 choices, the rack's note-division
//                list from 14 to 19 entries, the time-sync choices gained one at index 4
//   before 0.40  the standard section order gained pitch edit and moved the arpeggiator
//   before 0.44  the rack's effect kinds grew from 29 to 33 choices
//   before 0.49  nine choice parameters gained choices
//   always       a Signature Styles preset stored under its legacy name gets its current name
//
// The value remaps also serve the loaders of older user presets, artist profiles and section
// presets. Everything here is pure. [thread-safe]
//
// Stored values come in two kinds: plain values ("params", preset value maps) and normalised
// values 0..1 (`ParamSnapshot` lists: scenes, A/B slots).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/records/json_node.h"
#include "keld/records/param_snapshot.h"
#include "keld/state/plugin_state.h"

namespace keld {

inline constexpr std::size_t MIGRATED_RACK_SLOTS = 6;
// Effect kind of rack slot N (1..6) at index N - 1; none when the record does not say.
using RackSlotKinds = std::array<std::optional<std::int32_t>, MIGRATED_RACK_SLOTS>;

// [SECTION] Versions

// True when `text`'s major.minor is below major.minor. A component is an unsigned 32-bit decimal
// (one leading '+' allowed); an empty, non-numeric or overflowing one counts as 0, a missing
// minor as 0. So the empty text is before every version.
[[nodiscard]] bool version_is_before(std::string_view text, std::uint32_t major,
                                     std::uint32_t minor) noexcept;
[[nodiscard]] bool version_before_0_25(std::string_view text) noexcept;

// [SECTION] The record

// All steps, in order, on the record in place.
void migrate_state(PluginState& state);

void migrate_state_pre_0_25(std::map<std::string, StoredParamValue>& params,
                            std::map<std::string, std::string>& fields);
void migrate_chain_order_pre_0_40(std::map<std::string, std::string>& fields);
void migrate_rack_kinds_pre_0_44(std::map<std::string, std::string>& fields);
void migrate_enum_values_pre_0_49(std::map<std::string, std::string>& fields);
// "preset-name" holding a legacy name (ASCII case ignored) becomes the row's current name.
void migrate_legacy_preset_name(std::map<std::string, std::string>& fields);

// [SECTION] Value remaps

// Delay division index of the 15-choice list to the 20-choice list: 0 -> 0, 1 -> 5,
// v >= 2 -> min(v + 5, 19); below 0 -> 0.
[[nodiscard]] std::int32_t delay_division_remap(std::int32_t old_index) noexcept;

// A normalised rack division of the older 14-entry list, snapped to its nearest entry (the
// earlier one at equal distance), as the position of the same division in the 19-entry list.
[[nodiscard]] float note_division_index(float normalized) noexcept;

// The effect kind of each rack slot "rkk_" N (N = 1..6) in stored values, none when the id is
// absent: in the state's "params" its "i32" value (none for another kind); in normalised pairs
// round(value x 28) of the first pair of the id (29 kinds before 0.25); in a map of plain values
// round(value).
[[nodiscard]] RackSlotKinds rack_slot_kinds(const std::map<std::string, StoredParamValue>& params);
[[nodiscard]] RackSlotKinds rack_slot_kinds(std::span<const ParamValue> pairs);
[[nodiscard]] RackSlotKinds rack_slot_kinds(const std::map<std::string, float>& values);

// The pre-0.25 remap of one value ("dlydiv", and the rack divisions of slots whose kind uses
// them); any other id keeps its value.
[[nodiscard]] float migrate_param_value(const RackSlotKinds& kinds, std::string_view id,
                                        float value) noexcept;
// The pre-0.25 remap of a list of normalised values, in place.
void migrate_normalized_pairs(ParamSnapshot& pairs);
// The pre-0.25 remap of a stored preset's plain values, in place.
void migrate_preset_value_map(std::map<std::string, float>& values);

// The pre-0.49 remap of a choice value stored normalised, for the nine grown choice lists (a
// section-copy prefix "x" digit "_" is ignored); none when the id is not one of them.
[[nodiscard]] std::optional<float> rescale_enum_value(std::string_view id, float normalized) noexcept;

// Walk a parsed value and rewrite every [id, number] pair in place; true when a number changed
// (an integer rewritten counts as changed, as it becomes a float).
bool rescale_enum_values_in_json(JsonNode& value);
bool rescale_rack_kinds_in_json(JsonNode& value);

// A value's compact text with object members in ascending byte order of their names and every
// non-integer number as the shortest f64 text: the form migrated field texts are stored in.
[[nodiscard]] std::string json_sorted_text(const JsonNode& value);

}  // namespace keld
