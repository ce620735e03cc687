/*
 * Names MIDI slots, searches the shared link table and mirrors its changes into the instance
 * fields. The table's targets are atomics, so they can be read here while another thread changes
 * them. A change counter tells sync_midi_map when there is something to store, and
 * unlink_midi_for_param clears a slot before it moves the generation.
 */
#include "keld/editor/core/midi_map_edit.h"

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/plugin/midi_map_mirror.h"
#include "keld/plugin/shared_state.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr std::string_view NOTE_PREFIX = "Note ";
constexpr std::string_view COMPACT_NOTE_PREFIX = "N ";

void post_toast(EditorState& state, std::string text) {
    state.assist_log.push_back(AssistLine{false, std::move(text)});
}

// The toast of a new "midi-map" entry; none for a parameter the editor does not know.
std::optional<std::string> new_link_toast(const EditorState& state, const MidiMapping& entry) {
    const auto& [slot, text] = entry;
    // The text is tried as an action entry first and looked up as a parameter id only after that.
    // An action whose name is empty is called "the button".
    if (const auto name = midi_action_entry_name(text))
        return fmt::format("MIDI {} now presses {}.", midi_slot_name(slot),
                           name->empty() ? std::string_view("the button") : *name);
    const auto ref = state.param_list.find(text);
    if (!ref) return std::nullopt;
    return fmt::format("MIDI {} now controls {}.", midi_slot_name(slot), ref->param->name());
}

}  // namespace

std::string midi_slot_name(std::size_t slot) {
    if (slot < MIDI_NOTE_SLOT_BASE) return fmt::format("CC {}", slot);
    // The cap comes before the cast to 8 bits: slot 400 gives 272, which becomes 127, where a bare
    // cast would wrap to 16.
    const auto note = static_cast<std::uint8_t>(std::min<std::size_t>(slot - MIDI_NOTE_SLOT_BASE, 127));
    return std::string(NOTE_PREFIX) + midi_note_name(note);
}

std::string slot_tag(std::size_t slot) {
    if (slot < MIDI_NOTE_SLOT_BASE) return fmt::format("CC{}", slot);
    // Relies on midi_slot_name starting its note names with NOTE_PREFIX: those five characters are
    // cut and "N " goes in front.
    return std::string(COMPACT_NOTE_PREFIX) + midi_slot_name(slot).substr(NOTE_PREFIX.size());
}

std::optional<std::size_t> midi_target_slot(const MidiLinks& links, std::int32_t target) {
    // Unbound slots hold a negative value, so a search for one would report a free slot as a
    // match.
    if (target < 0) return std::nullopt;
    for (std::size_t s = 0; s < MIDI_SLOT_COUNT; ++s)
        if (links.target[s].load(std::memory_order_acquire) == target) return s;
    return std::nullopt;
}

std::size_t midi_link_count(const MidiLinks& links) {
    std::size_t count = 0;
    for (const auto& target : links.target)
        if (target.load(std::memory_order_relaxed) >= 0) ++count;
    return count;
}

void sync_midi_map(EditorState& state) {
    SharedState& shared = *state.shared;
    // The counter is read before the table, and this same value is remembered and published below.
    // A change that arrives during the store moves the counter past it, so the next call stores
    // again.
    const std::uint32_t changes = midi_map_changes(shared.midi_links);
    if (changes == state.midi_map_seen) return;
    state.midi_map_seen = changes;
    const auto& entries = state.param_list.entries;
    const std::optional<MidiMapping> first_new = store_midi_map(
        instance_fields(state), shared,
        [&](std::size_t index) -> std::optional<std::string_view> {
            if (index >= entries.size()) return std::nullopt;
            return std::string_view(entries[index].id);
        },
        [&](std::uint32_t action) -> std::optional<std::string> {
            const auto it = state.learnable_controls.find(action);
            if (it == state.learnable_controls.end()) return std::nullopt;
            return it->second;
        });
    // Comes after store_midi_map, so the published count does not run ahead of what has been
    // stored.
    shared.midi_links.mirrored.store(changes, std::memory_order_release);
    if (!first_new) return;
    if (auto toast = new_link_toast(state, *first_new)) post_toast(state, std::move(*toast));
}

void unlink_midi_for_param(EditorState& state, std::size_t param_index) {
    MidiLinks& links = midi_links(state);
    // Only the lowest slot goes: with CC 7 and CC 20 on one parameter, the first call frees CC 7
    // and CC 20 stays bound.
    const auto slot = midi_target_slot(links, static_cast<std::int32_t>(param_index));
    if (!slot) return;
    // The slot first, then the counter: whoever sees the new count sees the slot.
    links.target[*slot].store(NO_TARGET, std::memory_order_release);
    links.generation.fetch_add(1, std::memory_order_release);
    post_toast(state, fmt::format("MIDI {} unlinked.", midi_slot_name(*slot)));
}

}  // namespace keld
