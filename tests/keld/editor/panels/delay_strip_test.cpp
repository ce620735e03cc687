/*
 * Checks the tap grid's table and the row spacing as plain results, then draws the delay strip,
 * the tap rows and the throw strip on headless frames. The GRID dropdown is located by hovering
 * until its hint appears, and the popup's rows are reckoned from that corner. Picking a grid
 * changes editor state alone, while dragging a tap row changes a parameter and the undo history.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "keld/editor/panels/delay_strip.h"
#include "keld/editor/panels/delay_strip_grid.h"
#include "keld/editor/panels/throw_strip.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect STRIP{20, 20, 1200, 98};
// Compared whole with the strip's hint, so a change of wording there makes find_grid() fail.
constexpr std::string_view GRID_HINT =
    "Tap grid: where dragged taps snap to (1/16 down to 1/64 triplets, or FREE)";

// Steps are in sixteenths: 1/32T is half a sixteenth times 2/3, so 1/3, and 1/64T is a quarter
// times 2/3, so 1/6. FREE has step 0.
TEST(DelayGrids, StoredIndexNamesItsRowAndBeyondTheTableIsFree) {
    struct Case {
        std::size_t index;
        std::string_view name;
        double step;
    };
    constexpr std::array cases{Case{0, "1/16", 1.0},        Case{1, "1/16T", 2.0 / 3.0},
                               Case{3, "1/32T", 1.0 / 3.0}, Case{5, "1/64T", 1.0 / 6.0},
                               Case{6, "FREE", 0.0},        Case{9, "FREE", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(delay_grid_at(c.index).name, c.name);
        EXPECT_DOUBLE_EQ(delay_grid_at(c.index).step, c.step);
    }
}

// Rows are 24 high. At a pitch of 37.3 the space between is 13.3, rounded to 426/32, and the first
// is half of that plus 2, 8.65, rounded to 277/32. At 20 the pitch is less than a row and both
// spaces are 0.
TEST(TapSettingsRows, RowsFollowTheLanesOnAThirtySecondPointGrid) {
    struct Case {
        float lane_pitch, first, between;
    };
    constexpr std::array cases{Case{24, 2, 0}, Case{40, 10, 16}, Case{37.3f, 277.0f / 32, 426.0f / 32},
                               Case{20, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lane_pitch);
        EXPECT_FLOAT_EQ(tap_rows_first_space(c.lane_pitch), c.first);
        EXPECT_FLOAT_EQ(tap_rows_space(c.lane_pitch), c.between);
    }
}

class DelayStrip : public UiFixture, public ::testing::Test {
  protected:
    void strip(float x, float y, bool down) {
        state_->hint.clear();
        frame(x, y, down, [&] { delay_strip_row(ui_, *setter_, *state_, STRIP); });
    }
    void click_at(float x, float y) {
        strip(x, y, true);
        strip(x, y, false);
    }
    bool grid_hovered(float x, float y) {
        strip(x, y, false);
        return state_->hint == GRID_HINT;
    }
    // The GRID dropdown's top-left corner, found by hovering.
    ImVec2 find_grid() {
        // Steps of 4 find some point inside, then single steps left and up walk back to the
        // corner.
        for (float y = STRIP.y0; y < STRIP.y1; y += 4)
            for (float x = STRIP.x0; x < STRIP.x1; x += 4)
                if (grid_hovered(x, y)) {
                    while (grid_hovered(x - 1, y)) --x;
                    while (grid_hovered(x, y - 1)) --y;
                    return {x, y};
                }
        ADD_FAILURE() << "no GRID dropdown";
        return {-100, -100};
    }
};

TEST_F(DelayStrip, GridPickSetsTheSnapAndClosesAndAnOutsideClickChangesNothing) {
    const ImVec2 grid = find_grid();
    const float popup_top = grid.y + 24 + 4;
    // Below the 24-high box come a gap of 4, 4 of padding and rows of 24, so row 3 is hit at
    // grid.y + 28 + 4 + 72 + 10 = grid.y + 114.
    const auto row_y = [&](int i) { return popup_top + 4 + 24.0f * static_cast<float>(i) + 10; };
    const auto open = [&](int row) {
        click_at(grid.x + 20, grid.y + 12);
        strip(grid.x + 20, row_y(row), false);  // the pointer moves onto the popup
    };
    open(3);
    click_at(grid.x + 20, row_y(3));
    EXPECT_EQ(state_->tap_grid, 3);
    EXPECT_EQ(delay_grid_at(state_->tap_grid).step, 1.0 / 3.0) << "a third of a sixteenth";
    // Row 6 would be hit here if the popup were still open.
    click_at(grid.x + 20, row_y(6));
    EXPECT_EQ(state_->tap_grid, 3) << "the pick closed the popup";

    open(6);
    click_at(grid.x + 400, grid.y + 400);
    click_at(grid.x + 20, row_y(6));
    EXPECT_EQ(state_->tap_grid, 3) << "closed by the click outside, unchanged";
    open(6);
    click_at(grid.x + 20, row_y(6));
    EXPECT_EQ(state_->tap_grid, 6) << "FREE";
    EXPECT_TRUE(host_->gestures.empty()) << "the grid is no parameter";
}

TEST_F(DelayStrip, TapRowDragSetsThatTapsLevelInOneUndoStep) {
    constexpr std::array<Rgba, DELAY_TAP_COUNT> colours{};
    const auto rows = [&](float x, float y, bool down) {
        frame(x, y, down, [&] {
            ImGui::SetCursorScreenPos({900, 100});
            tap_settings_rows(ui_, *setter_, *state_, 40, colours);
        });
    };
    // Header 14, then 10, then rows of 24 with 16 between: tap 3's row starts at 100 + 14 + 10 + 80.
    const float x = 940, y = 100 + 14 + 10 + 2 * 40 + 12;
    const float before = param("plev_3").param->unmodulated_normalized();
    rows(x, y, false);
    rows(x, y, true);
    // Two moves of 30 up with the button held are one drag, which has to leave one undo step and
    // the neighbouring tap at its default.
    rows(x, y - 30, true);
    rows(x, y - 60, true);
    rows(x, y - 60, false);
    EXPECT_GT(param("plev_3").param->unmodulated_normalized(), before + 0.1f);
    EXPECT_EQ(param("plev_2").param->unmodulated_normalized(), param("plev_2").param->default_normalized());
    EXPECT_EQ(state_->history.steps.size(), 1u);
}

TEST_F(DelayStrip, BothRowsFitTheHeightsTheTabGivesThem) {
    const auto rows = [&] {
        frame(-1, -1, false, [&] {
            delay_strip_row(ui_, *setter_, *state_, STRIP);
            throw_strip_row(ui_, *setter_, *state_, {STRIP.x0, STRIP.y1 + 2, STRIP.x1, STRIP.y1 + 36});
        });
    };
    rows();
    rows();  // Dear ImGui measures a child's content at the frame after it was drawn
    int areas = 0;
    for (const ImGuiWindow* w : GImGui->Windows) {
        // Keeps the child areas whose parent is no child itself, one for each row. The count at
        // the end makes sure that the size checks ran at all.
        if (!(w->Flags & ImGuiWindowFlags_ChildWindow) ||
            w->ParentWindow->Flags & ImGuiWindowFlags_ChildWindow)
            continue;
        ++areas;
        SCOPED_TRACE(w->Name);
        EXPECT_LE(w->ContentSize.y, w->Size.y + 0.5f);
        EXPECT_LE(w->ContentSize.x, w->Size.x + 0.5f);
    }
    EXPECT_EQ(areas, 2);
}

}  // namespace
}  // namespace keld::test_editor
