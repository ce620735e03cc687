/*
 * Drives the pitch editor panel through headless frames with a scripted pointer and keyboard, then
 * checks what the gestures changed. An edit is kept twice, as per-step cells in the shared take
 * and as lists in the persisted fields, and the tests look at either or both. Notes are put
 * straight into the captured cells, and an idle frame lays out the roll before a press aims at a
 * note. Controls are hit at fixed coordinates, so a changed layout breaks the tests. The last two
 * tests need no pointer: they cover word times shared between instances and the panel's texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <imgui.h>

#include "keld/editor/pitchedit/pitch_edit_menus.h"
#include "keld/editor/pitchedit/pitch_editor_panel.h"
#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/plugin/link_registry.h"
#include "keld/plugin/vocal_bus_words.h"
#include "pitch_panel_area.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr float ROW1_Y = 13;

class PitchEditorPanel : public UiFixture, public ::testing::Test {
  protected:
    // Makes KeyMap the identity, so that key() can index KeysDown with ImGuiKey values directly;
    // ImGui looks up a key's state through this map.
    PitchEditorPanel() {
        ImGuiIO& io = ImGui::GetIO();
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    }
    void draw(float x, float y, bool down) {
        frame(x, y, down, [&] { pitch_editor_panel(ui_, *setter_, *state_, AREA); });
    }
    // Two frames at one point: ImGui sees a press or release as a change between frames, so the
    // button is down in one and up in the next.
    void click_at(float x, float y) {
        draw(x, y, true);
        draw(x, y, false);
    }
    // A press at the first point, then the pointer moved in steps to the last, then the release.
    void drag(float x0, float y0, float x1, float y1) {
        draw(x0, y0, true);
        for (int i = 1; i <= 4; ++i) draw(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, true);
        draw(x1, y1, false);
    }
    // The pointer matters as well as the key, since the shortcuts depend on its being over the
    // roll. The second frame shows the key up, so the next call counts as a new press.
    void key(ImGuiKey k, bool ctrl, float x, float y) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[k] = true;
        draw(x, y, false);
        io.KeysDown[k] = false;
        io.KeyCtrl = false;
        draw(x, y, false);
    }
    PitchEditBuffers& cells() { return state_->shared->take->cells; }
    PersistedFields& fields() { return state_->params->fields; }
    void sing(std::uint64_t first, std::uint64_t last, float pitch) {
        for (std::uint64_t s = first; s <= last; ++s) cells().captured[s].store(pitch);
    }
    void tool(int i) { click_at(172 + 32.0f * i + 14, ROW1_Y); }
    // x of a step while the view is at its start, with 16 steps to a beat: step 32 is beat 2, so
    // 34 + 2/32 * 954 = 93.6.
    static float step_x(double step) {
        return ROLL_X0 + static_cast<float>(step / 16.0 / 32.0) * (ROLL_X1 - ROLL_X0);
    }
    // The fitted range of one note sung at 60.3: notes 53 .. 67.
    static float note_y(float n) { return ROLL_Y1 - (n - 53.0f) / 14.0f * (ROLL_Y1 - ROLL_Y0); }
};

TEST_F(PitchEditorPanel, SelectDragTwoRowsUpWithSnapThenUndo) {
    sing(0, 31, 60.3f);
    state_->pitch_edit.follow = false;
    draw(-10, -10, false);
    drag(60, note_y(60.3f), 60, note_y(62.3f));
    const auto edits = *fields().pitch_edits.read();
    ASSERT_EQ(edits.size(), 32u);
    // Snap acts on the resulting pitch, not on the distance: two rows up would be 62.3, which
    // lands on 62, so the stored edit is 1.7.
    for (const StepValue& e : edits) EXPECT_FLOAT_EQ(std::get<1>(e), 62.0f - 60.3f);
    EXPECT_EQ(state_->pitch_edit.selection, std::vector<std::uint64_t>{0});
    EXPECT_EQ(state_->pitch_edit.undo.undo.size(), 1u);

    click_at(666, ROW1_Y);  // UNDO
    EXPECT_TRUE(fields().pitch_edits.read()->empty());
    EXPECT_TRUE(std::isnan(cells().edit[5].load()));
    key(ImGuiKey_Y, true, 500, 400);  // ctrl+Y over the roll redoes
    EXPECT_EQ(fields().pitch_edits.read()->size(), 32u);
    key(ImGuiKey_Z, true, 500, 20);  // ctrl+Z off the roll does nothing
    EXPECT_EQ(fields().pitch_edits.read()->size(), 32u);
}

TEST_F(PitchEditorPanel, ClickSelectsShiftClickTogglesAndDeleteResetsTheSelectedNotes) {
    sing(0, 31, 60.3f);
    sing(64, 95, 60.3f);
    for (std::uint64_t s = 0; s < 96; ++s)
        if (cells().captured[s].load() > 0.0f) cells().edit[s].store(0.5f);
    state_->pitch_edit.follow = false;
    draw(-10, -10, false);
    const float y = note_y(60.8f);
    click_at(step_x(80), y);
    EXPECT_EQ(state_->pitch_edit.selection, std::vector<std::uint64_t>{64});
    ImGui::GetIO().KeyShift = true;
    click_at(step_x(10), y);
    click_at(step_x(80), y);
    ImGui::GetIO().KeyShift = false;
    EXPECT_EQ(state_->pitch_edit.selection, std::vector<std::uint64_t>{0});
    key(ImGuiKey_Delete, false, 500, 400);
    EXPECT_TRUE(std::isnan(cells().edit[10].load()));
    EXPECT_EQ(cells().edit[70].load(), 0.5f);
    // The list was empty until now; the delete writes it from the cells, which leaves the 32 steps
    // of the unselected note.
    EXPECT_EQ(fields().pitch_edits.read()->size(), 32u);
    EXPECT_EQ(state_->pitch_edit.selection, std::vector<std::uint64_t>{0});  // the selection stays
}

TEST_F(PitchEditorPanel, ACutGoesOnlyWithinFourPoints) {
    sing(0, 63, 60.0f);
    state_->pitch_edit.follow = false;
    cells().cut[32].store(1);
    draw(-10, -10, false);
    tool(4);
    const float y = note_y(60.0f) + 2;  // the fitted range is 53 .. 67 here as well
    // A step is 954 / 512 = 1.86 points wide, so 4.5 points past step 32 is 2.4 steps on, and the
    // new cut lands on 34.
    click_at(step_x(32) + 4.5f, y);     // too far: a new cut at the pointer's step
    EXPECT_EQ(cells().cut[32].load(), 1);
    EXPECT_EQ(cells().cut[34].load(), 1);
    // Cut 34 lies 3.7 points past cut 32, so both are within reach here and 34 is the nearer; the
    // one expected to go is 32.
    click_at(step_x(32) + 3.5f, y);
    EXPECT_EQ(cells().cut[32].load(), 0);
    EXPECT_EQ(*fields().pitch_cuts.read(), std::vector<std::uint32_t>{34});
}

TEST_F(PitchEditorPanel, CaptureOffWithNothingSungStoresAnEmptyList) {
    *fields().pitch_capture.write() = {{5, 60.0f}};
    // The planted entry must disappear: switching CAPTURE off stores what the cells hold, here
    // nothing, over the old list.
    click_at(43, ROW1_Y);
    EXPECT_EQ(state_->shared->capture_on.load(), 1);
    click_at(43, ROW1_Y);
    EXPECT_EQ(state_->shared->capture_on.load(), 0);
    EXPECT_TRUE(fields().pitch_capture.read()->empty());
}

TEST_F(PitchEditorPanel, ScrollbarDragSwitchesFollowOff) {
    EXPECT_TRUE(state_->pitch_edit.follow);
    drag(100, 677, 300, 677);
    EXPECT_FALSE(state_->pitch_edit.follow);
    EXPECT_GT(state_->pitch_edit.view.start, 0.0f);
}

TEST_F(PitchEditorPanel, WordFxWithoutSelectionDoesNothingAndWithOneTogglesIt) {
    sing(0, 31, 60.3f);
    state_->pitch_edit.follow = false;
    click_at(756, ROW1_Y);  // WORD FX opens its menu at 596, 30
    EXPECT_TRUE(state_->pitch_edit.word_fx_open);
    // Without a selection neither the cells nor the undo list may change. The menu stays open, so
    // the second try clicks the same row without opening it again.
    click_at(700, 30 + 30 * 8 + 13);  // ROBOT
    EXPECT_EQ(cells().word_fx[0].load(), 0);
    EXPECT_TRUE(state_->pitch_edit.undo.undo.empty());

    state_->pitch_edit.selection = {0};
    click_at(700, 30 + 30 * 8 + 13);
    EXPECT_EQ(cells().word_fx[31].load(), 1 << 7);
    EXPECT_EQ(fields().pitch_fx.read()->size(), 32u);
    click_at(500, 690);  // a press outside closes it
    EXPECT_FALSE(state_->pitch_edit.word_fx_open);
}

TEST_F(PitchEditorPanel, VolumeDragLevelsTheNoteAndMuteTwiceTakesItBack) {
    sing(0, 31, 60.0f);
    state_->pitch_edit.follow = false;
    draw(-10, -10, false);
    tool(5);
    const float y = note_y(60.0f);
    drag(60, y, 60, y + 160);
    EXPECT_EQ(cells().gain[0].load(), -24.0f);
    EXPECT_EQ(fields().pitch_gains.read()->size(), 32u);
    tool(3);
    click_at(60, y);
    // Muting replaces the level of -24 with -150, and the second click clears the cell to NaN; the
    // earlier level does not come back.
    EXPECT_EQ(cells().gain[10].load(), -150.0f);
    click_at(60, y);
    EXPECT_TRUE(std::isnan(cells().gain[10].load()));
    EXPECT_TRUE(fields().pitch_gains.read()->empty());
}

TEST_F(PitchEditorPanel, AllToKeyAndClear) {
    set("key", 0.0f);
    set("scale", static_cast<float>(param("scale").param->plain_to_normalized(1.0f)));  // C major
    sing(0, 31, 61.5f);
    state_->pitch_edit.follow = false;
    click_at(611, ROW1_Y);
    // C major holds 60 and 62 but not 61, so 61.5 moves up by 0.5 and not down by 1.5.
    EXPECT_FLOAT_EQ(cells().edit[7].load(), 0.5f);
    EXPECT_EQ(fields().pitch_edits.read()->size(), 32u);
    cells().cut[3].store(1);
    *fields().pitch_shifts.write() = {{0, 0.1f}};
    // The cut was planted in the cells and the shift in the persisted list, so CLEAR has to empty
    // both places. The captured pitch is no edit and survives.
    click_at(900, ROW1_Y);  // CLEAR
    EXPECT_TRUE(std::isnan(cells().edit[7].load()));
    EXPECT_EQ(cells().cut[3].load(), 0);
    EXPECT_TRUE(fields().pitch_edits.read()->empty());
    EXPECT_TRUE(fields().pitch_shifts.read()->empty());
    EXPECT_EQ(cells().captured[7].load(), 61.5f);
}

// A LEAD on the VOCAL BUS shares its words (onset + shift) with a backing instance in the same
// process, and shares them again at once when a shift is added.
TEST_F(PitchEditorPanel, ALeadPublishesItsWordTimes) {
    // Both slots come from one registry shared by the process, so they are given back at the end.
    // link_number holds the slot index plus one.
    const auto lead = link_registry_claim(), backing = link_registry_claim();
    ASSERT_TRUE(lead && backing);
    link_registry_publish(link_registry_slots(), *lead, LinkPublish{.role = 1}, link_registry_now());
    link_registry_publish(link_registry_slots(), *backing, LinkPublish{.role = 2}, link_registry_now());
    state_->shared->link_number.store(static_cast<std::uint32_t>(*lead + 1));
    set("busrole", static_cast<float>(param("busrole").param->plain_to_normalized(1.0f)));
    TakeStore& store = state_->shared->take->store;
    store.start.store(0);
    store.end.store(48000 * 4);
    sing(32, 47, 60.0f);  // beat 2: 1 s at 120 BPM

    publish_lead_words(*state_, 10.0);
    auto words = vocal_bus_lead_words(*backing);
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 1u);
    EXPECT_NEAR((*words)[0], 1.0, 0.05);
    // The detected onset may be off by up to 0.05, so the shift is measured from it and not from
    // 1.0.
    const double onset = (*words)[0];

    *fields().pitch_shifts.write() = {{32, 0.1f}};
    publish_lead_words(*state_, 10.5);
    words = vocal_bus_lead_words(*backing);
    ASSERT_TRUE(words);
    EXPECT_NEAR((*words)[0], onset + 0.1, 1e-6);
    link_registry_release(*lead);
    link_registry_release(*backing);
}

TEST(PitchEditTexts, TitlesAndStatusLine) {
    EXPECT_EQ(timing_title(0), "TIMING \u00b7 all words");
    EXPECT_EQ(timing_title(1), "TIMING \u00b7 1 selected word");
    EXPECT_EQ(word_fx_title(2), "Effect for 2 selected words");
    EXPECT_EQ(word_fx_title(0), "Select words first (SELECT tool)");
    PitchEditorState pe;
    // The default view of 32 beats is 8 bars of 4, hence bar 1 to 9. The selected count and the
    // take status join the line once they are set.
    EXPECT_EQ(pitch_status_line(pe, 3, false), "view: bar 1 to 9 \u00b7 3 notes \u00b7 edits bypassed");
    pe.selection = {4, 8};
    pe.take_status = "take ready";
    EXPECT_EQ(
        pitch_status_line(pe, 3, true),
        "view: bar 1 to 9 \u00b7 3 notes \u00b7 2 selected \u00b7 edits playing back \u00b7 take ready");
}

}  // namespace
}  // namespace keld::test_editor
