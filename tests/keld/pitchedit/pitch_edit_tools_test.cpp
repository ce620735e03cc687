// The pitch editor's tools on the cells: moving, drawing, erasing, muting and levelling notes,
// ALL TO KEY, Delete and CLEAR.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/pitchedit/pitch_edit_tools.h"

namespace keld {
namespace {

// Runs the note tools straight on the step cells of a fresh recorder and reads back what they
// wrote. A test usually fills captured pitches through sing(), hands the resulting segment to a
// tool, then checks the cells at and just outside the note's ends. An edit is an offset in
// semitones added to the captured pitch. NaN means no edit or no gain, while cuts and word effects
// use 0.
class PitchEditTools : public ::testing::Test {
  protected:
    std::unique_ptr<TakeRecorder> take = take_recorder_new();
    // Refers into the recorder, so it must stay declared after take, which is initialised first.
    PitchEditBuffers& cells = take->cells;

    NoteSegment sing(std::uint64_t first, std::uint64_t last, float pitch) {
        for (std::uint64_t s = first; s <= last; ++s) cells.captured[s].store(pitch);
        return {first, last, pitch};
    }
};

TEST_F(PitchEditTools, DrawWithSnapPutsTheThreeStepsUnderThePointerOnTheWholeNote) {
    sing(100, 120, 60.3f);
    cells.captured[111].store(0.0f);  // unsung: left alone
    // Snap rounds 61.8 to 62, and each sung step gets its own offset: 62 - 60.3 = 1.7.
    draw_pitch(cells, 110, 61.8f, true);
    for (std::uint64_t s : {109, 110})
        EXPECT_FLOAT_EQ(cells.captured[s].load() + cells.edit[s].load(), 62.0f) << s;
    EXPECT_TRUE(std::isnan(cells.edit[111].load()));
    EXPECT_TRUE(std::isnan(cells.edit[108].load()));
    EXPECT_TRUE(std::isnan(cells.edit[112].load()));
    draw_pitch(cells, 0, 61.8f, false);  // at the start: no step below 0 is touched
}

TEST_F(PitchEditTools, AMovedNoteLandsOnTheRoundedTargetWithItsVibrato) {
    const NoteSegment n = sing(200, 203, 60.3f);
    cells.captured[201].store(60.5f);  // vibrato: moves along
    const NoteSegment note{200, 203, 60.35f};
    // Notes are selected by their first step, so the one at 300 stays out.
    const auto moved =
        note_move_list(cells, std::vector{n, NoteSegment{300, 310, 50}}, std::vector<std::uint64_t>{200});
    ASSERT_EQ(moved.size(), 1u);
    // 60.3 + 0.4 = 60.7 rounds to 61, an edit of 0.7. Step 201 gets the same edit and so sounds at
    // 61.2.
    apply_note_move(cells, moved, 0.4f, true);
    EXPECT_FLOAT_EQ(cells.edit[200].load(), 61.0f - 60.3f);
    EXPECT_FLOAT_EQ(note_mean_edit(cells, note), 61.0f - 60.3f);  // every step the same edit
    // A later drag starts from the edit the note has now.
    const auto again = note_move_list(cells, std::vector{n}, std::vector<std::uint64_t>{200});
    // 60.3 + 0.7 + 1.0 = 62.0; without the earlier edit the target would round to 61.
    apply_note_move(cells, again, 1.0f, true);
    EXPECT_FLOAT_EQ(cells.edit[203].load(), 62.0f - 60.3f);
}

TEST_F(PitchEditTools, VolumeDragGains) {
    struct Row {
        float start, up;
        bool fine;
        float db;
    };
    // Results land on half decibels: one unit up from 3 stays at 3. Drags of -160 and -400 both
    // end at the -24 floor.
    for (const Row& r : {Row{0, -160, false, -24.0f}, Row{0, -400, false, -24.0f}, Row{0, -160, true, -5.0f},
                         Row{0, 200, false, 12.0f}, Row{3, 1, false, 3.0f}, Row{0, 2, false, 0.5f}}) {
        EXPECT_FLOAT_EQ(volume_drag_gain(r.start, r.up, r.fine), r.db)
            << r.start << " " << r.up << " " << r.fine;
    }
}

TEST_F(PitchEditTools, MuteTwiceLeavesNoGainEvenAfterALevelChange) {
    const NoteSegment n = sing(10, 20, 60.0f);
    set_note_gain(cells, n, 3.0f);
    EXPECT_FLOAT_EQ(volume_start_gain(cells, n), 3.0f);
    toggle_mute(cells, n);
    EXPECT_TRUE(note_muted(cells, n));
    EXPECT_FLOAT_EQ(volume_start_gain(cells, n), 0.0f);  // a muted note levels from 0 dB
    // Unmuting clears the gain; the 3 dB set before the mute does not return.
    toggle_mute(cells, n);
    for (std::uint64_t s = 10; s <= 20; ++s) EXPECT_TRUE(std::isnan(cells.gain[s].load())) << s;
    // One step is enough to mute the note, as the others hold NaN. The limit of -100 dB is itself
    // muted.
    cells.gain[10].store(-100.0f);
    EXPECT_TRUE(note_muted(cells, n));
    cells.gain[10].store(-99.9f);
    EXPECT_FALSE(note_muted(cells, n));
}

TEST_F(PitchEditTools, KeyTargetsInCMajorTakeTheNearestLowerOnATie) {
    const NoteMap c_major{0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    EXPECT_FLOAT_EQ(key_target(61.5f, c_major), 62.0f);
    // 60 and 62 are equally near, so the lower wins.
    EXPECT_FLOAT_EQ(key_target(61.0f, c_major), 60.0f);
    EXPECT_FLOAT_EQ(key_target(64.4f, c_major), 64.0f);
    NoteMap none{};
    // With no note allowed, the target falls back to the nearest semitone.
    none.fill(NOTE_OFF);
    EXPECT_FLOAT_EQ(key_target(61.4f, none), 61.0f);

    const NoteSegment n = sing(40, 43, 61.5f);
    notes_to_key(cells, std::vector{n}, c_major);
    EXPECT_FLOAT_EQ(cells.edit[43].load(), 0.5f);
}

TEST_F(PitchEditTools, EraseDeleteAndClearLeaveWhatTheyShould) {
    const NoteSegment n = sing(50, 60, 60.0f);
    // Fills two steps beyond each end of the note, to show where each tool stops.
    for (std::uint64_t s = 48; s <= 62; ++s) {
        cells.edit[s].store(1.0f);
        cells.gain[s].store(2.0f);
        cells.word_fx[s].store(3);
    }
    cells.cut[55].store(1);
    // Erasing reaches two steps either side of the pointer, 53 to 57.
    erase_edits(cells, 55);
    for (std::uint64_t s = 53; s <= 57; ++s)
        EXPECT_TRUE(std::isnan(cells.edit[s].load()) && std::isnan(cells.gain[s].load()));
    EXPECT_EQ(cells.edit[52].load(), 1.0f);
    EXPECT_EQ(cells.edit[58].load(), 1.0f);

    reset_notes(cells, std::vector{n});
    EXPECT_TRUE(std::isnan(cells.edit[50].load()));
    EXPECT_EQ(cells.word_fx[60].load(), 0);
    EXPECT_EQ(cells.word_fx[61].load(), 3);  // outside the note
    EXPECT_EQ(cells.cut[55].load(), 1);      // cuts stay

    // Works on the whole take, so step 62 outside the note is emptied too.
    clear_edit_cells(cells);
    EXPECT_TRUE(std::isnan(cells.gain[62].load()));
    EXPECT_EQ(cells.cut[55].load(), 0);
    EXPECT_EQ(cells.word_fx[61].load(), 0);
    EXPECT_EQ(cells.captured[55].load(), 60.0f);  // the captured pitch stays
}

}  // namespace
}  // namespace keld
