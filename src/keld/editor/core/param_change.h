#pragma once
// The one path by which the editor changes parameters: a single change is one complete host
// gesture; a bulk write sets a whole value vector (the unmodulated normalised value of every
// parameter in host order, then the 13 section numbers of the chain order); the current state
// can be captured as such a vector. Also the two questions the preset code asks of a parameter:
// is its section locked, and which value did the last preset give it. No Dear ImGui here.
//
// Shared data: the chain-order bytes and the scene request of SharedState are atomic stores that
// the audio thread reads at its next block. A persisted field is locked alone, for one copy or
// one store, never across a host call; a broken lock reads as empty and is not written.
// [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/param_ref.h"
#include "keld/records/section_order.h"

namespace keld {

struct EditorState;

// The values after the parameters in a value vector: the chain order as whole numbers.
inline constexpr std::size_t ORDER_VALUE_COUNT = ORDER_LENGTH;  // 13

// The parameter the id names in the section shown: while a copy is shown, the copy's parameter
// (prefix + id) when it exists and the id does not already carry the prefix, else the id itself.
[[nodiscard]] std::optional<ParamRef> find_param(const EditorState& state, std::string_view id);

// The id of the numbered parameter `base`_N of a voice, band or tap: N counts from 1, index from 0.
[[nodiscard]] std::string numbered_param_id(std::string_view base, std::size_t index);
// The numbered parameter `base`_N (numbered_param_id) as find_param finds it.
[[nodiscard]] std::optional<ParamRef> find_numbered_param(const EditorState& state, std::string_view base,
                                                          std::size_t index);

// The unmodulated plain value of the parameter `id` names (as find_param finds it); `fallback`
// for an unknown id.
[[nodiscard]] float param_plain(const EditorState& state, std::string_view id, float fallback = 0.0f);

// The plain value of the parameter `id` names (as find_param finds it) with its modulation;
// `fallback` for an unknown id.
[[nodiscard]] float param_modulated_plain(const EditorState& state, std::string_view id,
                                          float fallback = 0.0f);

// Whether a switch parameter is on: its unmodulated plain value above 0.5. Absent (an optional
// reference, or `id` as find_param finds it) is off.
[[nodiscard]] bool param_switch_on(const ParamRef& param);
[[nodiscard]] bool param_switch_on(const std::optional<ParamRef>& param);
[[nodiscard]] bool param_switch_on(const EditorState& state, std::string_view id);

// For each group of ids, the unmodulated normalised values of the parameters they name (as
// find_param finds them; unknown ids left out), in the group's order; an empty group gives an
// empty list. A panel keeps it to notice which of its groups changed.
[[nodiscard]] std::vector<std::vector<float>> panel_group_values(
    const EditorState& state, std::span<const std::span<const std::string_view>> groups);

// One complete gesture: the value clamped to 0..1 (NaN as 0), logged while the log is open, then
// begin, set, end.
void set_param_normalized(HostSetter& setter, const ParamRef& param, float value);
// One complete gesture setting the parameter to a plain value through its own mapping.
void set_param_plain(HostSetter& setter, const ParamRef& param, float plain);
// The parameter to a plain value through its own mapping inside a gesture the caller began and
// ends (a drag); not clamped, not logged.
void set_param_plain_in_gesture(HostSetter& setter, const ParamRef& param, float plain);
// One complete gesture setting the parameter `id` names (as find_param finds it) to a plain value
// through the parameter's own mapping; nothing for an unknown id.
void set_param_plain(HostSetter& setter, const EditorState& state, std::string_view id, float plain);

// Bulk write, no undo step and no lock test (callers do those): posts a scene switch when the
// "scene" value names another scene, sets the first min(n, size) parameters in host order, and
// with exactly n + 13 values also the chain order (normalised first). Never fails.
void apply_param_values(EditorState& state, HostSetter& setter, std::span<const float> values);

// n + 13 values: every parameter's unmodulated normalised value, then the normalised chain order.
[[nodiscard]] std::vector<float> current_param_values(const EditorState& state);

// Every parameter of copy slot `slot` (0..3, "x2_" .. "x5_") in copy section `section` (0..6:
// EQ, DYNAMICS, TONE, FX, RACK, DELAY, REVERB) back to its default, one gesture each. Indexes out
// of range change nothing.
void reset_copy_section_params(HostSetter& setter, const EditorState& state, std::uint8_t section,
                               std::uint8_t slot);

// True for a per-voice harmony id ("h...", ending in "_" and a voice number 1..7, "hlock" ids
// excluded) while that voice's "hlock_<n>" switch is on.
[[nodiscard]] bool harmony_voice_locked(const EditorState& state, std::string_view id);

// True when the id's voice is locked, or its section's title is in "locks" (false on a broken
// lock).
[[nodiscard]] bool is_section_locked(const EditorState& state, std::string_view id);
// False when `is_section_locked` is false for every id: no section title in "locks" and no
// harmony voice locked. Lets a pass over every parameter skip the test per id.
[[nodiscard]] bool any_section_locked(const EditorState& state);

// Stores the 13 bytes as they are (callers pass a normalised order) into the shared order and
// the instance's "chain-order" (skipped on a broken lock).
void set_chain_order(EditorState& state, const ChainOrder& order);
// The shared order bytes, normalised.
[[nodiscard]] ChainOrder current_chain_order(const EditorState& state);

// The plain value the last preset gave a float parameter ("preset-base"), snapped to its step;
// its default plain value when it is no float parameter of the list, has no entry, or the lock
// is broken.
[[nodiscard]] float preset_base_value(const EditorState& state, const ParamRef& param);

}  // namespace keld
