#pragma once
// What the tab bar does with the requests of the section and copy menus: each edits the
// instance's persisted copy lists and parameters, names its undo step and tells the user in the
// assistant's log. Every list is locked alone for one read or one update, never two at once; a
// broken lock reads as empty (or the default options) and is not written. No drawing here.
// [editor-thread] for everything below.
//
// Per tab, right after its menu: store_section_options / store_copy_options, rename_copy.
// After all tabs, at most one of each, in this order: duplicate_copy, toggle_chain_lock,
// toggle_copy_freeze, (the bar drops the frozen entries of copies that no longer exist),
// reset_copy, delete_copy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "keld/editor/frame/section_menus.h"
#include "keld/params/persisted_fields.h"

namespace keld {

class HostSetter;

// The options of section `section_id` (a SectionId) or of a copy: the stored entry, else the
// default (also on a broken lock).
[[nodiscard]] CopyOpt stored_section_options(const EditorState& state, std::uint8_t section_id);
[[nodiscard]] CopyOpt stored_copy_options(const EditorState& state, CopyView copy);

// When `after` differs from `before`: one undo step "EQ options: parallel", then the entry of the
// section (or copy) replaced by `after`, or removed when `after` is the default.
void store_section_options(EditorState& state, std::uint8_t section_id, std::string_view title,
                           const CopyOpt& before, const CopyOpt& after);
void store_copy_options(EditorState& state, CopyView copy, std::string_view title, const CopyOpt& before,
                        const CopyOpt& after);

// The copy's name entry: the trimmed name with the request's colour (or the stored one); none
// when the name is the default title ("EQ 2") and the colour is 0. No undo step.
void rename_copy(EditorState& state, CopyView copy, const CopyRenameRequest& request);

// A new copy of copy section `section` in its lowest free slot: one undo step, the copy's
// parameters at their defaults and switched on, listed last in "section-copies", no section
// preset name, and a line saying where it went. None when all four slots are taken, or when the
// list can't be read (then the log says so and nothing changes).
std::optional<CopyView> add_section_copy(EditorState& state, HostSetter& setter, std::uint8_t section);

// A new copy with the values (and, from a copy, the options) of the request's source, shown at
// once; "Every EQ copy is in use (5 at most)." when none is free.
void duplicate_copy(EditorState& state, HostSetter& setter, const DuplicateRequest& request);

// Flips "chain-locked". No undo step.
void toggle_chain_lock(EditorState& state);

// Unfreezes a frozen copy; else stores its parameters' values in "copy-frozen". No undo step.
void toggle_copy_freeze(EditorState& state, CopyView copy);

// The copy unfrozen, its parameters at their defaults and switched on, as one undo step; its
// options, name and place stay.
void reset_copy(EditorState& state, HostSetter& setter, CopyView copy);

// Removes entry `copy_index` of "section-copies" with the copy's place, options and name; the
// editor leaves the copy if it showed it. Its parameters keep their values. An index beyond the
// list removes nothing.
void delete_copy(EditorState& state, std::size_t copy_index);

// Drops the entries of `names` (a copy's "section-names") whose section title is the copy
// section's name, keeping the order of the others. [thread-safe]
void forget_section_preset_name(std::vector<SectionName>& names, std::uint8_t section);

}  // namespace keld
