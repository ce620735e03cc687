#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "keld/editor/core/held_notes.h"
#include "keld/editor/panels/panel_cells.h"
#include "keld/editor/toolkit/buttons.h"
#include "keld/editor/toolkit/drag_controls.h"
#include "keld/editor/toolkit/knob.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

TEST(HeldNotes, WordsOfTheSetNotesFromTheLowestUp) {
    struct Case {
        std::initializer_list<unsigned> notes;
        const char* words;
    };
    const std::array cases{Case{{}, ""}, Case{{0}, "C-1"}, Case{{127, 0}, "C-1 G9"},
                           Case{{67, 60, 64}, "C4 E4 G4"}, Case{{63, 64}, "D#4 E4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        std::array<std::uint64_t, 2> words{};
        for (const unsigned n : c.notes) words[n / 64] |= std::uint64_t{1} << (n % 64);
        EXPECT_EQ(note_set_words(words[0], words[1]), c.words);
    }
}

class PanelCells : public UiFixture, public ::testing::Test {};

TEST_F(PanelCells, SharedTextWordsReadsTheHeldNotes) {
    state_->shared->live_notes[0].store(std::uint64_t{1} << 0);
    state_->shared->live_notes[1].store(std::uint64_t{1} << 63);
    EXPECT_EQ(shared_text_words(*state_), "C-1 G9");
}

TEST_F(PanelCells, MicCellsPutTheirOwnHint) {
    ImVec2 at{};
    const auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        mic_modeler_cells(ui_, *setter_, *state_);
    };
    frame(-1, -1, false, body);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float amount_x = at.x + POWER_SWITCH_SIZE + spacing + MIC_CELL_WIDTH / 2;
    const float distance_x = amount_x + MIC_CELL_WIDTH + spacing;
    frame(amount_x, at.y + 8, false, body);
    EXPECT_EQ(state_->hint, MIC_AMOUNT_HINT);
    state_->hint.clear();
    frame(distance_x, at.y + 8, false, body);
    EXPECT_EQ(state_->hint, MIC_DISTANCE_HINT);
}

TEST_F(PanelCells, HbKnobsSitSideBySide) {
    ImVec2 at{};
    const auto body = [&] {
        at = ImGui::GetCursorScreenPos();
        hb_knob_row(ui_, *setter_, *state_);
    };
    frame(-1, -1, false, body);
    const ImVec2 size = knob_size(HB_KNOB_SCALE);
    const std::array ids{"hbtone", "hbdist", "hbglue"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        host_->gestures.clear();
        const float x = at.x + size.x * (static_cast<float>(i) + 0.5f);
        const float y = at.y + size.y * 0.35f;
        frame(x, y, true, body);
        frame(x, y - 40, true, body);
        frame(x, y - 40, false, body);
        ASSERT_FALSE(host_->gestures.empty());
        EXPECT_EQ(host_->gestures.front(), (Gesture{Gesture::Begin, param(ids[i]).index, 0.0f}));
    }
}

}  // namespace
}  // namespace keld::test_editor
