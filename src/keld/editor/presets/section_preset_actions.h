#pragma once
// What the section preset picker does: apply a factory or a user section preset to one section,
// delete and save the user's own, and record the preset in use. Neither apply consults "locks":
// the user picked a preset for that very section. No Dear ImGui here. [editor-thread] for
// everything below.

#include <cstddef>
#include <span>
#include <string_view>

#include "keld/presets/section_preset_table.h"

namespace keld {

struct EditorState;
class HostSetter;

// Makes `name` the preset in use of section `title` ("section-names", one entry per title) and
// asks the next frame to record the section's preset base.
void set_section_preset_name(EditorState& state, std::string_view title, std::string_view name);

// A factory entry (INIT: no values) at picker position `position`: one undo step; every
// parameter of the section (of the copy being edited, if any) that takes part is set to the
// entry's value (choices and whole numbers cut toward zero) or, when the entry does not list it,
// to its default, pans and widths left as they are. The section's switch, its dry / wet, "eqmix",
// plug-in-wide parameters and locked harmony voices do not take part. Then the harmony voices are
// placed, the doubles the entry does not place get front / back from their pan and delay, a
// KELD ARP entry named like an arp preset brings its step grid, and an entry with values switches
// the section on. One line in the assistant's log.
void apply_factory_section_preset(HostSetter& setter, EditorState& state, std::string_view title,
                                  std::string_view name, std::span<const SectionPresetPair> values,
                                  std::size_t position);

// The stored entry `index` at picker position `position`: one undo step, each stored pair of the
// section (plug-in-wide ids and other sections' ids skipped, so a damaged file cannot reach
// them) set as stored, the section switched on, one line in the assistant's log. An index out of
// range does nothing.
void apply_user_section_preset(HostSetter& setter, EditorState& state, std::string_view title,
                               std::size_t index, std::size_t position);

// Removes the stored entry `index` and writes the file; no undo step, no question.
void delete_user_section_preset(EditorState& state, std::size_t index);

// Saves the section's current values (main set, plug-in-wide ids left out) under the typed name
// or a free default name, replacing an entry of that section and name, and writes the file. The
// name field is emptied; the log says "Saved ..." or, when the file could not be written, why.
void save_section_preset(EditorState& state, std::string_view title);

}  // namespace keld
