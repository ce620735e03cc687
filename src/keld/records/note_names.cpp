/*
 * Names a MIDI note; shifting negatives by 11 makes truncating division floor, so -12 gives "C-2".
 */
#include "keld/records/note_names.h"

#include <fmt/format.h>

namespace keld {

std::string midi_note_name(long note) {
    const long octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    return fmt::format("{}{}", pitch_class_name(note), octave);
}

}  // namespace keld
