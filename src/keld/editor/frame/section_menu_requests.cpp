/*
 * Carries out menu requests by editing the persisted lists about section copies and the copies'
 * parameters. A copy is identified by its pair of section and slot, and the lists of options,
 * names and places are tied together by that pair alone. Slots are reused, so whatever a deleted
 * copy leaves behind has to be cleared either on deletion or when the slot is taken again.
 * add_copy does the work shared by adding and duplicating; duplicate_copy then fills the new copy
 * from its source within the same undo step. Where a function reads a list and later writes it, it
 * copies out what it needs first, so the read lock is gone before the write lock is taken.
 */
#include "keld/editor/frame/section_menu_requests.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/bulk_values.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/section_copy_labels.h"
#include "keld/editor/core/section_tabs.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/frame/tab_bar.h"
#include "keld/params/param_classifiers.h"
#include "keld/params/section_copies.h"

namespace keld {

namespace {

std::string_view section_name(std::uint8_t section) noexcept {
    // An index past the end gives the last section's name instead of reading out of bounds.
    // Callers that act on the section must therefore check the range themselves.
    return COPYABLE_SECTIONS[std::min<std::size_t>(section, COPYABLE_SECTIONS.size() - 1)];
}

// The same number goes into parameter ids and titles, so "x3_eq_on" belongs to the copy titled "EQ
// 3".
std::size_t copy_number(std::uint8_t slot) noexcept {
    return slot + FIRST_COPY_NUMBER;
}

std::string copy_prefix(std::uint8_t slot) {
    return fmt::format("x{}_", copy_number(slot));
}

// The tab of copy section `section` (EQ for indices out of range).
std::uint8_t tab_of_copy_section(std::uint8_t section) noexcept {
    for (std::uint8_t tab = 0; tab < TAB_COUNT; ++tab)
        if (SECTION_TABS[tab].copy_index == section) return tab;
    return 1;
}

// Bitwise for the floats, so that a NaN read from a project still counts as unchanged.
bool same_options(const CopyOpt& a, const CopyOpt& b) noexcept {
    // Comparing bits also means that 0.0 and -0.0 count as different.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return a.parallel == b.parallel && bits(a.level) == bits(b.level) && a.chan == b.chan &&
           a.follow == b.follow && bits(a.thresh) == bits(b.thresh) && a.auto_match == b.auto_match &&
           bits(a.trim_db) == bits(b.trim_db) && a.invert == b.invert;
}

// Decides whether an entry is stored at all: default options are represented by having no entry.
bool is_default(const CopyOpt& options) noexcept {
    return same_options(options, CopyOpt{});
}

// The copy's switch ("x3_eq_on") on, as one logged gesture; skipped when there is no such
// parameter.
void switch_copy_on(EditorState& state, HostSetter& setter, CopyView copy) {
    const std::string id =
        copy_prefix(copy.slot) + std::string(SECTION_TABS[tab_of_copy_section(copy.section)].on_off_id);
    // The switch is set by its normalized value, where 1 is on.
    if (const auto p = find_param(state, id)) set_param_normalized(setter, *p, 1.0f);
}

// Works for any persisted list. The lock lasts only for the if statement, so calls in a row never
// hold two lists at once; a list that can't be locked is left as it is.
template <typename List, typename Match>
void remove_entries(fw::Persisted<List>& field, Match match) {
    if (auto list = field.write()) std::erase_if(*list, match);
}

// Tells duplicate_copy whether the user still needs a message: Unreadable has already been
// reported by add_copy, Full has not.
enum class AddFailure : std::uint8_t { Full, Unreadable };

// `failure` has a meaning only when `copy` is empty.
struct AddOutcome {
    std::optional<CopyView> copy;
    AddFailure failure = AddFailure::Full;
};

AddOutcome add_copy(EditorState& state, HostSetter& setter, std::uint8_t section) {
    KeldParams& params = instance_params_of(state);
    std::vector<SectionCopy> copies;
    // The list is copied so that its lock is released before the write further down locks it
    // again.
    if (const auto stored = params.fields.section_copies.read()) {
        copies = *stored;
    } else {
        // Taking slot 0 here could reset a copy that exists; add nothing instead.
        post_assist_line(state,
                         fmt::format("Couldn't add another {}: the list of section copies can't be read.",
                                     section_name(section)));
        return {std::nullopt, AddFailure::Unreadable};
    }
    // Picks the lowest slot this section doesn't use: with slots 0 and 2 taken, the new copy gets
    // 1. Copies of other sections don't matter, since the whole pair is compared.
    std::optional<std::uint8_t> slot;
    for (std::uint8_t s = 0; s < COPY_COUNT && !slot; ++s)
        if (std::find(copies.begin(), copies.end(), SectionCopy{section, s}) == copies.end()) slot = s;
    if (!slot) return {std::nullopt, AddFailure::Full};

    const CopyView copy{section, *slot};
    // The undo step comes before every change it covers, and after the last early return, so a
    // failed add leaves no step behind.
    push_undo_step(state);
    // Needed because the slot may have belonged to a deleted copy, whose parameters keep their
    // values.
    reset_copy_section_params(setter, state, section, *slot);
    switch_copy_on(state, setter, copy);
    if (auto stored = params.fields.section_copies.write()) stored->emplace_back(section, *slot);
    // The slot's own fields may still name a preset from an earlier copy. Both the index and the
    // pointer are checked, as a slot can be without an entry.
    if (*slot < params.section_copies.copies.size() && params.section_copies.copies[*slot])
        if (auto names = params.section_copies.copies[*slot]->fields.section_names.write())
            forget_section_preset_name(*names, section);

    const std::string_view name = section_name(section);
    std::string lower(name);
    // Only ASCII capitals are changed; other bytes, such as parts of UTF-8 characters, pass
    // through untouched.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    post_assist_line(
        state,
        fmt::format("{} {} added: a second {} at the end of your chain (before the output). Drag its tab "
                    "left or right to move it; right-click it for Delete / Reset.",
                    name, copy_number(*slot), lower));
    // The failure value is a filler here, since `copy` is set.
    return {copy, AddFailure::Full};
}

// Erasing before appending keeps at most one entry per section. A changed entry moves to the end,
// which does no harm because lookups go by id, not by position.
void store_options_entry(std::vector<SectionOpt>& list, std::uint8_t section_id, const CopyOpt& options) {
    std::erase_if(list, [&](const SectionOpt& e) { return std::get<0>(e) == section_id; });
    if (!is_default(options)) list.emplace_back(section_id, options);
}

// Same as above, with section and slot together as the key.
void store_options_entry(std::vector<SectionCopyOpt>& list, CopyView copy, const CopyOpt& options) {
    std::erase_if(list, [&](const SectionCopyOpt& e) {
        return std::get<0>(e) == copy.section && std::get<1>(e) == copy.slot;
    });
    if (!is_default(options)) list.emplace_back(copy.section, copy.slot, options);
}

}  // namespace

// [SECTION] Options

CopyOpt stored_section_options(const EditorState& state, std::uint8_t section_id) {
    // The options are returned by value, so the caller holds neither a lock nor a reference into
    // the list.
    if (const auto list = instance_params_of(state).fields.section_opts.read())
        for (const auto& [id, options] : *list)
            if (id == section_id) return options;
    return {};
}

CopyOpt stored_copy_options(const EditorState& state, CopyView copy) {
    if (const auto list = instance_params_of(state).fields.section_copies_opts.read())
        for (const auto& [section, slot, options] : *list)
            if (section == copy.section && slot == copy.slot) return options;
    return {};
}

void store_section_options(EditorState& state, std::uint8_t section_id, std::string_view title,
                           const CopyOpt& before, const CopyOpt& after) {
    // Leaving a menu without a change must not create an undo step. The test uses the caller's
    // `before`, not the stored entry.
    if (same_options(before, after)) return;
    push_undo_step(state);
    set_undo_label(state, fmt::format("{} options: {}", title, copy_options_summary(before, after)));
    if (auto list = instance_params_of(state).fields.section_opts.write())
        store_options_entry(*list, section_id, after);
}

void store_copy_options(EditorState& state, CopyView copy, std::string_view title, const CopyOpt& before,
                        const CopyOpt& after) {
    if (same_options(before, after)) return;
    push_undo_step(state);
    set_undo_label(state, fmt::format("{} options: {}", title, copy_options_summary(before, after)));
    if (auto list = instance_params_of(state).fields.section_copies_opts.write())
        store_options_entry(*list, copy, after);
}

// [SECTION] Names

void rename_copy(EditorState& state, CopyView copy, const CopyRenameRequest& request) {
    // One write lock covers the whole function, so that looking up the old colour and replacing
    // the entry are a single update.
    auto list = instance_params_of(state).fields.section_copies_names.write();
    if (!list) return;
    const auto same_copy = [&](const SectionCopyName& e) {
        return std::get<0>(e) == copy.section && std::get<1>(e) == copy.slot;
    };
    std::uint8_t colour = request.colour;
    // The stored colour has to be fetched before the erase below removes the entry that holds it.
    // A copy without an entry has colour 0.
    if (colour == KEEP_COPY_COLOUR) {
        const auto it = std::find_if(list->begin(), list->end(), same_copy);
        colour = it != list->end() ? std::get<3>(*it) : 0;
    }
    std::erase_if(*list, same_copy);
    const std::string name(fw::trim_white_space(request.name));
    const std::string default_title =
        fmt::format("{} {}", section_name(copy.section), copy_number(copy.slot));
    // Typing the default title, say "EQ 3", stores no name. If the copy has a colour, an entry
    // with an empty name is kept below to hold it.
    if (name != default_title)
        list->emplace_back(copy.section, copy.slot, name, colour);
    else if (colour != 0)
        list->emplace_back(copy.section, copy.slot, std::string{}, colour);
}

void forget_section_preset_name(std::vector<SectionName>& names, std::uint8_t section) {
    const std::string_view title = section_name(section);
    // Entries here are keyed by the section's title, not by its index.
    std::erase_if(names, [&](const SectionName& e) { return std::get<0>(e) == title; });
}

// [SECTION] Adding and duplicating

std::optional<CopyView> add_section_copy(EditorState& state, HostSetter& setter, std::uint8_t section) {
    // Without this check an invalid index would be listed as a copy under the last section's name.
    if (section >= COPYABLE_SECTIONS.size()) return std::nullopt;
    return add_copy(state, setter, section).copy;
}

void duplicate_copy(EditorState& state, HostSetter& setter, const DuplicateRequest& request) {
    // The slot must be in range even when the source is the section itself.
    if (request.section >= COPYABLE_SECTIONS.size() || request.slot >= COPY_COUNT) return;
    const std::string_view name = section_name(request.section);
    const AddOutcome added = add_copy(state, setter, request.section);
    if (!added.copy) {
        // The limit shown is one above COPY_COUNT, because it counts the original section too.
        if (added.failure == AddFailure::Full)
            post_assist_line(state,
                             fmt::format("Every {} copy is in use ({} at most).", name, COPY_COUNT + 1));
        return;
    }
    const CopyView copy = *added.copy;
    // The original section's ids have no prefix, so an empty one selects it: "eq_on" is then the
    // source for "x3_eq_on", while for copy 2 it is "x2_eq_on".
    const std::string from = request.from_copy ? copy_prefix(request.slot) : std::string{};
    const std::string to = copy_prefix(copy.slot);
    for (const EditorParam& entry : state.param_list.entries) {
        const auto value = copy_param_remap(from, request.section, to, entry);
        // Entries that don't belong to the source are skipped. Parameters without a counterpart
        // keep what add_copy gave them.
        if (!value) continue;
        if (const auto target = find_param(state, value->id))
            set_param_normalized(setter, *target, value->value);
    }
    if (request.from_copy) {
        // Fetched by value before the write lock, as both calls use the same list. No undo step is
        // pushed, since the one from add_copy covers this.
        const CopyOpt options = stored_copy_options(state, {request.section, request.slot});
        if (!is_default(options))
            if (auto list = instance_params_of(state).fields.section_copies_opts.write())
                store_options_entry(*list, copy, options);
    }
    post_assist_line(
        state, fmt::format("{} duplicated: {} {} has the same settings. Drag its tab to place it.", name,
                           name, copy_number(copy.slot)));
    // Names the step that add_copy pushed without a label.
    set_undo_label(state, "Duplicated into " + copy_display_name(state, copy.section, copy.slot).name);
    // View and tab are set together, so that the editor shows the new copy on the tab of its own
    // section.
    state.copy_view = copy;
    state.selected_tab = tab_of_copy_section(copy.section);
}

// [SECTION] Lock, freeze, reset, delete

void toggle_chain_lock(EditorState& state) {
    // Read and flipped under one write lock, so no other change can slip in between.
    if (auto locked = instance_params_of(state).fields.chain_locked.write()) *locked = !*locked;
}

void toggle_copy_freeze(EditorState& state, CopyView copy) {
    if (copy.section >= COPYABLE_SECTIONS.size() || copy.slot >= COPY_COUNT) return;
    KeldParams& params = instance_params_of(state);
    const std::string title = copy_display_name(state, copy.section, copy.slot).name;
    if (is_copy_frozen(state, copy.section, copy.slot)) {
        unfreeze_copy(params, copy.section, copy.slot);
        post_assist_line(state, title + " unfrozen: its knobs move again.");
        return;
    }
    // What the copy holds now, under the copy's own ids ("x3_rsize").
    ParamSnapshot values;
    // With the same prefix as source and target, the remap merely filters: it picks out this
    // copy's parameters and leaves their ids unchanged.
    const std::string prefix = copy_prefix(copy.slot);
    for (const EditorParam& entry : state.param_list.entries)
        if (const auto value = copy_param_remap(prefix, copy.section, prefix, entry))
            values.push_back({value->id, value->value});
    // The values are collected before this lock is taken, which keeps the locked part short.
    if (auto frozen = params.fields.copy_frozen.write()) {
        frozen->emplace_back(copy.section, copy.slot, std::move(values));
        post_assist_line(
            state, title + " frozen: nothing moves its knobs until you unfreeze it (right-click its tab).");
    } else {
        post_assist_line(state, "Couldn't freeze " + title + ": the list of frozen copies can't be written.");
    }
}

void reset_copy(EditorState& state, HostSetter& setter, CopyView copy) {
    if (copy.section >= COPYABLE_SECTIONS.size() || copy.slot >= COPY_COUNT) return;
    // Comes before the reset because a frozen copy's knobs are held in place.
    unfreeze_copy(instance_params_of(state), copy.section, copy.slot);
    push_undo_step(state);
    set_undo_label(state, "Reset " + copy_display_name(state, copy.section, copy.slot).name);
    reset_copy_section_params(setter, state, copy.section, copy.slot);
    // Follows the reset, which would otherwise put the switch back to its default.
    switch_copy_on(state, setter, copy);
}

void delete_copy(EditorState& state, std::size_t copy_index) {
    KeldParams& params = instance_params_of(state);
    push_undo_step(state);
    std::optional<CopyView> copy;
    // Copies section and slot out and drops the read lock at the end of the if, because the same
    // list is locked for writing below.
    if (const auto list = params.fields.section_copies.read(); list && copy_index < list->size())
        copy = CopyView{std::get<0>((*list)[copy_index]), std::get<1>((*list)[copy_index])};
    if (!copy) return;
    // The title must be built while the name entry still exists; it is removed further down.
    set_undo_label(state, "Deleted " + copy_display_name(state, copy->section, copy->slot).name);
    {
        auto list = params.fields.section_copies.write();
        // The list was unlocked since the read, so the index is checked again and the entry
        // compared. If another copy has moved to this position, nothing is erased.
        if (!list || copy_index >= list->size() ||
            (*list)[copy_index] != SectionCopy{copy->section, copy->slot})
            return;
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(copy_index));
    }
    // Generic, because the three lists hold different tuples that all begin with section and slot.
    const auto same = [c = *copy](const auto& e) {
        return std::get<0>(e) == c.section && std::get<1>(e) == c.slot;
    };
    // A later copy can get the same slot, and would take over the old place, options and name if
    // these entries stayed.
    remove_entries(params.fields.section_copies_at, same);
    remove_entries(params.fields.section_copies_opts, same);
    remove_entries(params.fields.section_copies_names, same);
    // Only the deleted copy's view is closed; if another copy is shown, it stays.
    if (state.copy_view == copy) state.copy_view.reset();
    post_assist_line(state,
                     fmt::format("{} {} deleted.", section_name(copy->section), copy_number(copy->slot)));
}

}  // namespace keld
