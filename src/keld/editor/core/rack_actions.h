#pragma once
// What the RACK tab does without drawing: the slots' parameters (ten per slot, in the order moves
// and swaps use), the effect a slot holds and the factory preset it matches, applying a preset,
// INIT / NONE, moving a slot to another place and swapping neighbours, and the texts of the page
// row and the effect picker. Every change is a host gesture after one undo step; ids the set
// lacks are skipped. No Dear ImGui here. [editor-thread] unless marked otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/params/nested_groups.h"
#include "keld/presets/rack_presets.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t RACK_SLOTS_PER_PAGE = 3;
inline constexpr std::uint64_t RACK_KIND_MAX = 32;
inline constexpr std::uint64_t GRANULAR_KIND = 31, STUTTER_KIND = 23, TAPE_STOP_KIND = 8;
// A slot's parameters in the order a move or a swap carries them.
inline constexpr std::array<std::string_view, 10> RACK_SLOT_IDS{"rkk", "rko", "rkm", "rka", "rkb",
                                                                "rkc", "rkd", "rke", "rkf", "rkg"};
inline constexpr std::array<std::string_view, 6> RACK_KNOB_IDS{"rka", "rkb", "rkc", "rkd", "rke", "rkf"};

// "<id>_<slot + 1>". [thread-safe]
[[nodiscard]] std::string rack_slot_id(std::string_view id, std::size_t slot);
// The effect slot `slot` (0..5) holds: its "rkk" to the nearest whole number in 0..32; 0 when the
// set lacks it.
[[nodiscard]] std::uint64_t rack_slot_kind(const EditorState& state, std::size_t slot);
// The ten parameters' unmodulated normalised values, 0 for an id the set lacks.
[[nodiscard]] std::array<float, 10> rack_slot_values(const EditorState& state, std::size_t slot);
// The position in rack_effect_presets(kind) of the first preset the slot's A to F and mix match.
[[nodiscard]] std::optional<std::size_t> rack_slot_preset(const EditorState& state, std::size_t slot);
// Which preset "<" (step -1) or ">" (step 1) applies from `current` among `count`: the one before
// or after, wrapping; with no current preset the last for "<" and the first for ">". [thread-safe]
[[nodiscard]] std::size_t rack_step_preset(std::optional<std::size_t> current, std::size_t count,
                                           int step) noexcept;

// One undo step, then slot `slot_number` (1..6): the kind, A to F and the mix from the preset
// (through each parameter's own mapping), the slot and the RACK section switched on; the delay
// stays. Then the log line "Rack slot n: <effect> · "<name>" (<description>)".
void apply_rack_preset(HostSetter& setter, EditorState& state, std::size_t slot_number, std::uint64_t kind,
                       const RackPreset& preset);
// INIT (kind 1..32) or NONE (kind 0) of slot `slot` (0..5): one undo step, A to F, the delay and
// the mix to their defaults, then the kind; INIT also switches the slot and the section on. Each
// with its log line.
void init_rack_slot(HostSetter& setter, EditorState& state, std::size_t slot, std::uint64_t kind);
// One undo step; the effect of slot `from` goes to slot `to` and those between move up or down
// by one; the log line "Moved rack slot f to slot t.". Indexes 0..5; equal or out of range does
// nothing.
void move_rack_slot(HostSetter& setter, EditorState& state, std::size_t to, std::size_t from);
// One undo step; slots `a` and `b` trade their ten values (a parameter pair the set lacks stays).
void swap_rack_slots(HostSetter& setter, EditorState& state, std::size_t a, std::size_t b);

// The page row's hover: "Show rack slots 1-3 (used: 1 - 3)", a slot that is empty as "-".
[[nodiscard]] std::string rack_used_slots(const EditorState& state, std::size_t page);
// The other page's slots as "4: Flanger   ·   5: empty   ·   6: Gain".
[[nodiscard]] std::string rack_other_page_slots(const EditorState& state, std::size_t page);

// The picker's detail line of effect `kind` (1..32): its name and its knobs' labels, "-" and
// empty ones left out: "Flanger  ·  Rate / Depth / ...". [thread-safe]
[[nodiscard]] std::string rack_effect_detail(std::uint64_t kind);
// A preset cell's hover: "<name>: <description>  (<label> <value> · ... · mix 50%)", with A to C
// where they are knobs. [thread-safe]
[[nodiscard]] std::string rack_preset_hover(std::uint64_t kind, const RackPreset& preset);
// The kind the picker browses: the stored choice, else the slot's kind (1 when empty); on the
// frame it opens, the slot's kind when it holds one; always limited to 1..32. [thread-safe]
[[nodiscard]] std::uint64_t rack_browsed_kind(std::optional<std::int64_t> stored, std::uint64_t slot_kind,
                                              bool opened_now) noexcept;

}  // namespace keld
