#include "keld/records/note_names.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

// Octaves count from C, so the notes below C4 and below MIDI 0 name the octave under them.
TEST(NoteNames, MidiNotesNameTheirOctaveFromC) {
    struct Case {
        long note;
        const char* want;
    };
    for (const Case& c : {Case{60, "C4"}, Case{59, "B3"}, Case{0, "C-1"}, Case{127, "G9"}, Case{-1, "B-2"},
                          Case{-12, "C-2"}, Case{70, "A#4"}}) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(midi_note_name(c.note), c.want);
    }
    EXPECT_EQ(pitch_class_name(-1), "B");
    EXPECT_EQ(pitch_class_name(25), "C#");
}

}  // namespace
}  // namespace keld
