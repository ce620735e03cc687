#pragma once
// The notes held on the note input as text, for the MIDI Tune panel's list: "C4 E4 G4".
// No Dear ImGui here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct EditorState;

// Pitch class names, C first.
inline constexpr std::array<std::string_view, 12> PITCH_CLASS_TEXTS{"C",  "C#", "D",  "D#", "E",  "F",
                                                                    "F#", "G",  "G#", "A",  "A#", "B"};

// A MIDI note's name and octave (60 is "C4", 0 is "C-1"). [thread-safe]
[[nodiscard]] std::string midi_note_name(std::uint8_t note);
// The names of the set notes (bit n of word n / 64 = note n) from the lowest up, joined by single
// blanks; empty when none is set. [thread-safe]
[[nodiscard]] std::string note_set_words(std::uint64_t low, std::uint64_t high);
// The same of the shared state's held notes, read without waiting. [editor-thread]
[[nodiscard]] std::string shared_text_words(const EditorState& state);

}  // namespace keld
