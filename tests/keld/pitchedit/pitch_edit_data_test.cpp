// The pitch editor's data: notes grouped from the cells, the persisted lists stored from them, the
// undo history over cells and timing shifts, the take's words, and when a capture pass adds to the
// take.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/stages/take/take_store.h"

namespace keld {
namespace {

constexpr float NONE = std::numeric_limits<float>::quiet_NaN();

class PitchEditData : public ::testing::Test {
  protected:
    std::unique_ptr<TakeRecorder> take = take_recorder_new();
    PitchEditBuffers& cells = take->cells;
    KeldParams params{KeldParamsInit{}};
    PitchUndo history;

    void sing(std::uint64_t from, std::vector<float> pitches) {
        for (std::size_t i = 0; i < pitches.size(); ++i) cells.captured[from + i].store(pitches[i]);
    }
    template <class T>
    static T listed(const fw::Persisted<T>& field) {
        return *field.read();
    }
};

// Each row sings steps from 10 (0 = silent; a negative sign, -0 too, sets the step's cut).
TEST_F(PitchEditData, NotesFollowTheGroupingRule) {
    struct Row {
        const char* name;
        std::vector<float> steps;
        std::vector<NoteSegment> notes;
    };
    const std::vector<Row> rows = {
        {"one voiced step between silence is no note", {0, 60, 0}, {}},
        {"one step ended by a cut step is a note", {0, 60, -60, 60, 0}, {{11, 11, 60.0f}, {12, 13, 60.0f}}},
        {"a cut without a voice is no cut step", {0, 60, -0.0f}, {}},
        {"a rise of 0.8 starts a new note", {60, 60, 60, 60.8f, 60.8f}, {{10, 12, 60.0f}, {13, 14, 60.8f}}},
        {"a rise of 0.7 stays in the note", {60, 60, 60.7f, 0}, {{10, 12, 60.7f / 3 + 40.0f}}},
    };
    for (const Row& row : rows) {
        atomic_fill(cells.captured, 0.0f);
        atomic_fill(cells.cut, std::uint8_t{0});
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            cells.captured[10 + i].store(std::fabs(row.steps[i]));
            if (std::signbit(row.steps[i])) cells.cut[10 + i].store(1);
        }
        const auto notes = find_note_segments(cells.captured, cells.cut, 0, 40);
        ASSERT_EQ(notes.size(), row.notes.size()) << row.name;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].first, row.notes[i].first) << row.name;
            EXPECT_EQ(notes[i].last, row.notes[i].last) << row.name;
            EXPECT_NEAR(notes[i].mean, row.notes[i].mean, 1e-4) << row.name;
        }
    }
}

TEST_F(PitchEditData, ListsHoldEveryChangedStepInOrder) {
    EXPECT_TRUE(captured_pitch_list(cells).empty());  // capture off with nothing sung stores []
    sing(1200, {60.123f, 0.0f, 59.996f});
    EXPECT_EQ(captured_pitch_list(cells), (std::vector<StepValue>{{1200, 60.12f}, {1202, 60.0f}}));

    cells.edit[1201].store(0.5f);
    cells.edit[1200].store(0.0f);  // a real edit of 0 semitones
    cells.gain[7].store(-100.0f);
    cells.cut[1440].store(1);
    cells.cut[1200].store(1);
    cells.word_fx[65535].store(0x81);
    ASSERT_TRUE(store_pitch_edits(params, cells));
    ASSERT_TRUE(store_pitch_gains(params, cells));
    ASSERT_TRUE(store_pitch_cuts(params, cells));
    ASSERT_TRUE(store_pitch_fx(params, cells));
    EXPECT_EQ(listed(params.fields.pitch_edits), (std::vector<StepValue>{{1200, 0.0f}, {1201, 0.5f}}));
    EXPECT_EQ(listed(params.fields.pitch_gains), (std::vector<StepValue>{{7, -100.0f}}));
    EXPECT_EQ(listed(params.fields.pitch_cuts), (std::vector<std::uint32_t>{1200, 1440}));
    EXPECT_EQ(listed(params.fields.pitch_fx), (std::vector<StepWord>{{65535, 0x81}}));
    EXPECT_EQ(*params.fields.pitch_edits.save(), "[[1200,0.0],[1201,0.5]]");
    EXPECT_EQ(word_fx_badge(0x81), "THROW+ROBOT");
    EXPECT_EQ(word_fx_badge(0), "");

    // A broken lock is reported and left alone.
    params.fields.pitch_cuts.lock().mark_broken();
    cells.cut[3].store(1);
    EXPECT_FALSE(store_pitch_cuts(params, cells));
    EXPECT_TRUE(store_pitch_edits(params, cells));
}

TEST_F(PitchEditData, UndoKeepsTheLastHundredDifferentStates) {
    for (int i = 0; i <= 100; ++i) {
        cells.edit[0].store(static_cast<float>(i));
        pitch_undo_push(history, params, cells);
    }
    ASSERT_EQ(history.undo.size(), PITCH_UNDO_LIMIT);
    EXPECT_EQ(history.undo.front().edits, (std::vector<StepValue>{{0, 1.0f}}));  // state 0 is gone

    history.redo.emplace_back();
    pitch_undo_push(history, params, cells);  // equal to the top: no entry, redo emptied
    EXPECT_EQ(history.undo.size(), PITCH_UNDO_LIMIT);
    EXPECT_TRUE(history.redo.empty());

    // Undo moves the current state onto redo and restores the entry below it.
    ASSERT_TRUE(pitch_undo_redo(history, params, cells, false));
    ASSERT_TRUE(pitch_undo_redo(history, params, cells, false));
    EXPECT_EQ(cells.edit[0].load(), 99.0f);
    EXPECT_EQ(history.redo.size(), 2u);

    // An empty stack does nothing.
    PitchUndo empty;
    EXPECT_TRUE(pitch_undo_redo(empty, params, cells, true));
    EXPECT_TRUE(empty.undo.empty() && empty.redo.empty());
}

TEST_F(PitchEditData, UndoThenRedoRestoresCellsAndAllFiveLists) {
    cells.edit[100].store(1.5f);
    cells.gain[101].store(MUTE_GAIN_DB);
    cells.cut[102].store(1);
    cells.word_fx[103].store(4);
    const std::pair<std::uint32_t, double> word{100, 0.1};
    ASSERT_TRUE(update_word_shifts(history, params, cells, {&word, 1}, true));  // pushes the bare state
    ASSERT_TRUE(store_pitch_edits(params, cells) && store_pitch_gains(params, cells) &&
                store_pitch_cuts(params, cells) && store_pitch_fx(params, cells));
    const PitchEditSnapshot edited = pitch_edit_snapshot(params, cells);
    ASSERT_EQ(edited.shifts, (std::vector<StepValue>{{100, 0.1f}}));

    pitch_undo_push(history, params, cells);
    cells.edit[100].store(NONE);
    cells.edit[200].store(-2.0f);
    cells.cut[102].store(0);
    const std::pair<std::uint32_t, double> other{300, -0.05};
    ASSERT_TRUE(update_word_shifts(history, params, cells, {&other, 1}, false));
    ASSERT_TRUE(store_pitch_edits(params, cells) && store_pitch_cuts(params, cells));
    const PitchEditSnapshot later = pitch_edit_snapshot(params, cells);

    ASSERT_TRUE(pitch_undo_redo(history, params, cells, false));  // the shift of 300
    ASSERT_TRUE(pitch_undo_redo(history, params, cells, false));  // the cell edits
    EXPECT_EQ(pitch_edit_snapshot(params, cells), edited);
    EXPECT_EQ(listed(params.fields.pitch_edits), edited.edits);
    EXPECT_EQ(listed(params.fields.pitch_cuts), edited.cuts);
    EXPECT_TRUE(std::isnan(cells.edit[200].load()));

    ASSERT_TRUE(pitch_undo_redo(history, params, cells, true));
    ASSERT_TRUE(pitch_undo_redo(history, params, cells, true));
    EXPECT_EQ(pitch_edit_snapshot(params, cells), later);
    EXPECT_EQ(listed(params.fields.pitch_edits), later.edits);
    EXPECT_EQ(listed(params.fields.pitch_gains), later.gains);
    EXPECT_EQ(listed(params.fields.pitch_cuts), later.cuts);
    EXPECT_EQ(listed(params.fields.pitch_fx), later.fx);
    EXPECT_EQ(listed(params.fields.pitch_shifts), later.shifts);
}

TEST_F(PitchEditData, WordShiftsAddClampAndVanish) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::uint32_t, double>> entries;
        bool add;
        std::vector<StepValue> shifts;
    };
    const std::vector<Row> rows = {
        {"0.2 added to 0.1 is clamped to 0.25", {{16, 0.2}}, true, {{16, 0.25f}}},
        {"a replaced shift of 0.0004 removes the word", {{16, 0.0004}}, false, {}},
        {"added to nothing", {{32, -0.3}, {48, 0.0005}}, true, {{16, 0.1f}, {32, -0.25f}, {48, 0.0005f}}},
        {"the same word twice adds up", {{16, -0.05}, {16, -0.0496}}, true, {}},
        {"the same word twice, the later wins", {{16, -0.05}, {16, 0.02}}, false, {{16, 0.02f}}},
    };
    for (const Row& row : rows) {
        *params.fields.pitch_shifts.write() = {{16, 0.1f}};
        ASSERT_TRUE(update_word_shifts(history, params, cells, row.entries, row.add)) << row.name;
        const auto got = listed(params.fields.pitch_shifts);
        ASSERT_EQ(got.size(), row.shifts.size()) << row.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::get<0>(got[i]), std::get<0>(row.shifts[i])) << row.name;
            EXPECT_NEAR(std::get<1>(got[i]), std::get<1>(row.shifts[i]), 1e-6) << row.name;
        }
    }
    // Every update pushed the state before it; equal ones merged.
    EXPECT_EQ(history.undo.size(), 1u);
    params.fields.pitch_shifts.lock().mark_broken();
    const std::pair<std::uint32_t, double> word{16, 0.1};
    EXPECT_FALSE(update_word_shifts(history, params, cells, {&word, 1}, true));
}

TEST_F(PitchEditData, WordsAreTheTakesNotesWithRefinedOnsets) {
    EXPECT_TRUE(take_words(*take, {}).empty());  // no take
    TakeStore& store = take->store;
    take_capture_block(store, 48000.0f, 120.0, TAKE_AT_INPUT);
    // At 120 BPM a step is 1/32 s (1500 samples): a word on steps 32..40 whose sound starts 10 ms
    // after its first step, a second on steps 64..70 from its first step on.
    for (std::uint64_t p = 0; p < 48000 * 3; ++p) {
        const bool loud = (p >= 48480 && p < 61500) || (p >= 96000 && p < 106500);
        take_write(store, p, loud ? 0.5f * std::sin(static_cast<float>(p) * 0.05f) : 0.0f, 0.0f);
    }
    sing(32, std::vector<float>(9, 60.0f));
    sing(64, std::vector<float>(7, 64.0f));

    const auto words = take_words(*take, {});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].first, 32u);
    EXPECT_EQ(words[0].last, 40u);
    EXPECT_NEAR(words[0].onset, 1.01, 0.002);
    EXPECT_EQ(words[1].first, 64u);
    EXPECT_NEAR(words[1].onset, 2.0, 0.002);

    const std::vector<std::uint64_t> selection = {64, 999};
    const auto selected = take_words(*take, selection);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].first, 64u);

    EXPECT_EQ(take_sample_step(48000, 48000.0f, 120.0f), 32u);
    EXPECT_EQ(take_sample_step(std::uint64_t{1} << 40, 48000.0f, 120.0f), LAST_PITCH_STEP);
    EXPECT_DOUBLE_EQ(step_seconds(32, 120.0f), 1.0);
}

TEST_F(PitchEditData, WordEffectsToggleOnTheNotesAndClear) {
    const std::vector<NoteSegment> notes = {{10, 12, 60.0f}, {20, 21, 62.0f}};
    const auto fx = [&] { return listed(params.fields.pitch_fx); };
    cells.word_fx[20].store(1u << 7);
    ASSERT_TRUE(apply_word_fx(history, params, cells, notes, 7));  // not on every note: set on all
    EXPECT_EQ(fx(), (std::vector<StepWord>{{10, 128}, {11, 128}, {12, 128}, {20, 128}, {21, 128}}));
    ASSERT_TRUE(apply_word_fx(history, params, cells, notes, 0));
    ASSERT_TRUE(apply_word_fx(history, params, cells, {notes.data(), 1}, 7));  // on every note: off
    EXPECT_EQ(fx(), (std::vector<StepWord>{{10, 1}, {11, 1}, {12, 1}, {20, 129}, {21, 129}}));
    ASSERT_TRUE(apply_word_fx(history, params, cells, {}, 3));  // no note: nothing changes
    EXPECT_EQ(fx().size(), 5u);
    ASSERT_TRUE(apply_word_fx(history, params, cells, {notes.data() + 1, 1}, WORD_FX_CLEAR));
    EXPECT_EQ(fx(), (std::vector<StepWord>{{10, 1}, {11, 1}, {12, 1}}));
    EXPECT_EQ(history.undo.size(), 4u);  // one push per request; the empty one changed nothing
}

TEST_F(PitchEditData, ACapturePassAddsToATakeRecordedTheSameWay) {
    TakeStore& store = take->store;
    capture_pass_begin(store, TAKE_AT_INPUT, 48000.0f, 120.0);  // no take yet: a new one
    const std::uint32_t first = store.generation.load();
    take_capture_block(store, 48000.0f, 120.0, TAKE_AT_INPUT);
    take_write(store, 1000, 0.1f, 0.1f);
    cells.captured[5].store(60.0f);

    struct Row {
        const char* name;
        std::uint8_t point;
        float rate;
        double tempo;
        bool continues;
    };
    const std::vector<Row> rows = {
        {"same point, rate and tempo", TAKE_AT_INPUT, 48000.0f, 120.0, true},
        {"tempo within 0.01 BPM", TAKE_AT_INPUT, 48000.0f, 120.009, true},
        {"tempo beyond 0.01 BPM", TAKE_AT_INPUT, 48000.0f, 120.02, false},
        {"another rate", TAKE_AT_INPUT, 44100.0f, 120.0, false},
        {"another capture point", 3, 48000.0f, 120.0, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(take_continues(store, row.point, row.rate, row.tempo), row.continues) << row.name;

    capture_pass_begin(store, TAKE_AT_INPUT, 48000.0f, 120.0);
    EXPECT_EQ(store.generation.load(), first);
    EXPECT_TRUE(take_has_audio(store));
    capture_pass_begin(store, TAKE_AT_INPUT, 44100.0f, 120.0);
    EXPECT_NE(store.generation.load(), first);
    EXPECT_FALSE(take_has_audio(store));
    EXPECT_EQ(cells.captured[5].load(), 60.0f);  // captured pitch is never cleared by a new take
}

}  // namespace
}  // namespace keld
