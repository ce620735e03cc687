/*
 * Spells a 128-bit note set out as text, taken from two words or from the shared state.
 */
#include "keld/editor/core/held_notes.h"

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/records/note_names.h"

namespace keld {

std::string note_set_words(std::uint64_t low, std::uint64_t high) {
    std::string out;
    for (unsigned n = 0; n < 128; ++n) {
        // Note 60 is bit 60 of `low`, note 64 is bit 0 of `high`.
        const std::uint64_t word = n < 64 ? low : high;
        if (((word >> (n % 64u)) & 1u) == 0) continue;
        if (!out.empty()) out += ' ';
        out += midi_note_name(static_cast<std::uint8_t>(n));
    }
    return out;
}

std::string shared_text_words(const EditorState& state) {
    if (!state.shared) return {};
    // Loaded one after the other, the two words may come from different moments.
    return note_set_words(state.shared->live_notes[0].load(std::memory_order_relaxed),
                          state.shared->live_notes[1].load(std::memory_order_relaxed));
}

}  // namespace keld
