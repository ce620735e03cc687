#pragma once
// A / B compare without drawing: what a slot holds (every parameter's unmodulated normalised value
// but "scene" and "byp", plus the non-parameter part of the sound), switching between the two
// slots, hearing a blend of them in either direction, and keeping a blend as a slot. The slots
// live in the persisted field "ab-slots"; its lock is held for the slot bookkeeping only, never
// across an undo step or a host call. Values are written one gesture each, only where they differ
// from the live value, and never into a locked section or a locked harmony voice (the lock's
// promise: A / B leaves it alone); the slots themselves keep every value. No Dear ImGui here.
// [editor-thread] for everything below.

#include <cstdint>
#include <string_view>

#include "keld/records/ab_state.h"
#include "keld/records/param_snapshot.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::uint64_t AB_SLOT_A = 0, AB_SLOT_B = 1;
inline constexpr std::uint64_t AB_BLEND_A = 2, AB_BLEND_B = 3;  // A with B mixed in, B with A
inline constexpr float AB_SHARE_MIN = 0.5f, AB_SHARE_MAX = 1.0f;

inline constexpr std::string_view AB_NEEDS_BOTH =
    "To blend, both A and B need a sound: switch to the empty one once and set it up.";

enum class AbBlendKind : std::uint8_t { Select, Adjust };

// A share read from a slot record: clamped to 0.5 .. 1.0, NaN as 0.5. [thread-safe]
[[nodiscard]] float ab_share_clamp(float share) noexcept;
// "A", "B"; the main and other letters of a blend direction ("A" and "B" for 2). [thread-safe]
[[nodiscard]] std::string_view ab_slot_letter(std::uint64_t slot) noexcept;
[[nodiscard]] std::string_view ab_main_letter(std::uint64_t direction) noexcept;
[[nodiscard]] std::string_view ab_other_letter(std::uint64_t direction) noexcept;

// Every parameter of the editor's list in its order, "scene" and "byp" left out.
[[nodiscard]] ParamSnapshot collect_ab_values(const EditorState& state);
// The non-parameter part of the sound, each field copied under its own read lock; a broken lock
// gives the field's empty value ("mod-cfg": the default configuration).
[[nodiscard]] AbExtra capture_ab_snapshot(const EditorState& state);
// Writes the extras back into the instance, field by field; empty macro, pad, arp, scene and
// harmony-snapshot lists and an empty order leave the live ones alone.
void apply_ab_snapshot(EditorState& state, const AbExtra& extra);

// One entry per entry of `main`: continuous values mixed (amount = main's share), every other
// kind from main when amount >= 0.5, else from other (main's value where other lacks the id);
// then a section on in only one of the two is switched on at that side's share of its mix (a
// missing mix counts as 1; a mix main lacks is not added). Entries only in `other` are dropped.
[[nodiscard]] ParamSnapshot blend_ab_values(const ParamSnapshot& main, const ParamSnapshot& other,
                                            float amount, const EditorState& state);

// Flips to slot `target` (0 or 1): one undo step "Switched to A"/"B"; the live sound goes into the
// slot that was playing (not while a blend plays); an empty target changes nothing heard.
void switch_ab_slot(EditorState& state, HostSetter& setter, std::uint64_t target);
// Plays blend `direction` (2 or 3). Select takes the direction's stored amount, pushes one undo
// step when the blend was not playing yet and applies the main slot's extras; Adjust plays
// `amount` (already stored by the caller) with neither. With a slot empty it only logs.
void apply_ab_blend(EditorState& state, HostSetter& setter, std::uint64_t direction, float amount,
                    AbBlendKind kind);
// Keeps the sound heard (the blend) as slot `slot` and plays that slot; UNDO of its step puts
// back what the slot held.
void save_ab_merge(EditorState& state, std::uint64_t slot);

}  // namespace keld
