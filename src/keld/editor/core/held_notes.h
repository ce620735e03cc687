#pragma once
// The notes held on the note input as text, for the MIDI Tune panel's list: "C4 E4 G4".
// No Dear ImGui here.

#include <cstdint>
#include <string>

namespace keld {

struct EditorState;

// The names of the set notes (bit n of word n / 64 = note n) from the lowest up, joined by single
// blanks; empty when none is set. [thread-safe]
[[nodiscard]] std::string note_set_words(std::uint64_t low, std::uint64_t high);
// The same of the shared state's held notes, read without waiting. [editor-thread]
[[nodiscard]] std::string shared_text_words(const EditorState& state);

}  // namespace keld
