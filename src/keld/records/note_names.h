#pragma once
// Note names: the twelve pitch classes from C (sharps for the black keys) and a MIDI note's name
// with its octave. Parameter texts, the rack's knobs, key detection and the editor all name notes
// this one way. [thread-safe]

#include <array>
#include <string>
#include <string_view>

namespace keld {

inline constexpr std::array<std::string_view, 12> PITCH_CLASS_NAMES{"C",  "C#", "D",  "D#", "E",  "F",
                                                                    "F#", "G",  "G#", "A",  "A#", "B"};

// The name of pitch class `n` mod 12 (negative numbers counted down from C).
[[nodiscard]] constexpr std::string_view pitch_class_name(long n) noexcept {
    return PITCH_CLASS_NAMES[static_cast<std::size_t>(((n % 12) + 12) % 12)];
}

// A MIDI note's name and octave, floor(n / 12) - 1: 60 is "C4", 0 is "C-1", -1 is "B-2".
[[nodiscard]] std::string midi_note_name(long note);

}  // namespace keld
