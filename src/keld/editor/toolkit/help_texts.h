#pragma once
// Help texts of the editor's controls, looked up by a parameter's display name. One table serves
// the main chain, the section copies ("[2] " .. "[5] " in front) and the numbered elements of the
// nested groups (element numbers dropped). The six rack slots' knobs mean something different for
// each loaded effect, so `control_help_text` asks the slot's effect first. Every text is a
// constant; a name without help gives none and the caller shows no tooltip. No Dear ImGui here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keld {

struct KeldParams;
struct EditorState;

// One (name, text) row of a help table.
struct HelpEntry {
    std::string_view name;
    std::string_view text;
};

// The exact keys of the parameter help table, each with its text.
[[nodiscard]] std::span<const HelpEntry> parameter_help_table() noexcept;
// The perform pads' help, by pad name in upper case.
[[nodiscard]] std::span<const HelpEntry> pad_help_table() noexcept;

// The name normalised into a help key: its words (split at Unicode white space) without the
// words made only of the digits 0-9, joined by single spaces. Allocates. [thread-safe]
[[nodiscard]] std::string help_key(std::string_view display_name);

// The first entry at or after `cursor` whose name equals `name` byte for byte, with `cursor`
// left just past it; none, with `cursor` at the end, when there is none. [thread-safe]
[[nodiscard]] const HelpEntry* find_help_entry(std::span<const HelpEntry> entries, std::size_t& cursor,
                                               std::string_view name) noexcept;

// The help text of a display name: copy prefix removed, normalised, then the exact keys, then the
// note, double, harmony and pad patterns. [thread-safe]
[[nodiscard]] std::optional<std::string_view> param_help(std::string_view display_name);

// The text of knob 0..5 (A..F) of rack effect kind 1..32; "Not used by this effect." for any
// other kind or knob. Never empty. [thread-safe]
[[nodiscard]] std::string_view rack_knob_help(std::uint64_t kind, std::uint64_t knob) noexcept;

// The help text of rack effect kind 0..32 (0 the empty slot); none above 32. [thread-safe]
[[nodiscard]] std::optional<std::string_view> rack_effect_help(std::uint64_t kind) noexcept;

// The help the shared widgets show: "Rack n X" names of slots 1..6 after the effect loaded in
// slot n of the instance's main parameters (the copies' racks are not consulted), everything else
// through `param_help`. [editor-thread]
[[nodiscard]] std::optional<std::string_view> control_help_text(const KeldParams& main_params,
                                                                std::string_view display_name);
[[nodiscard]] std::optional<std::string_view> control_help_text(const EditorState& state,
                                                                std::string_view display_name);

}  // namespace keld
