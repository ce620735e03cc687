/*
 * Drives the arrow picker, the index picker, the dropdown button and the choice grid through
 * simulated mouse frames, and checks the picked value together with the undo steps and host
 * gestures it causes. The widgets run inside a body lambda once per frame and report a change only
 * in the frame where it happens, so the tests keep the changed result in an outer variable. Click
 * positions come from the same layout arithmetic the widgets follow, so a change of sizes or
 * spacing has to be repeated here. The grid's layout and cell order are also tested as plain
 * functions, without a frame.
 */
#include "keld/editor/toolkit/pickers.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "control_test_values.h"
#include "controls_fixture.h"

namespace keld::test_editor {
namespace {

using controls::ACCENT;

class Pickers : public ControlsFixture, public ::testing::Test {
  protected:
    // Where the arrow picker's parts are: its label, then ◀ field ▶ in one row.
    struct ArrowLayout {
        ImVec2 left, field, right;
    };
    // Rebuilds the widget's geometry from the current style: a label line at 11 points, then two
    // arrows 26 points wide around the field, one item spacing apart. The 13s are half of 26, so
    // each returned point is the centre of its part. The label is measured on the font itself,
    // which needs no frame in progress.
    static ArrowLayout arrow_layout(const char* label, float field_width) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float label_h = ImGui::GetIO().Fonts->Fonts[0]->CalcTextSizeA(11.0f, FLT_MAX, 0.0f, label).y;
        const float y = style.WindowPadding.y + label_h + style.ItemSpacing.y + 13;
        const float x0 = style.WindowPadding.x;
        const float field_x = x0 + 26 + style.ItemSpacing.x;
        return {{x0 + 13, y},
                {field_x + field_width / 2, y},
                {field_x + field_width + style.ItemSpacing.x + 13, y}};
    }
    // The first frame only moves the pointer, so the item is already under the mouse when the
    // button goes down; the third releases it.
    void click_at(ImVec2 p, const std::function<void()>& body) {
        frame({.x = p.x, .y = p.y}, body);
        frame({.x = p.x, .y = p.y, .down = true}, body);
        frame({.x = p.x, .y = p.y}, body);
    }
};

TEST_F(Pickers, ArrowsWrapAroundWithOneStepAndOneGestureEach) {
    const ParamRef p = param("omode");  // 0..5
    struct Case {
        float from;  // normalised
        bool right;
        std::int32_t want;
    };
    ArrowPick last;
    const auto at = arrow_layout("Monitor", 60);
    const auto body = [&] {
        const ArrowPick r = arrow_picker(ui_, *setter_, *state_, p, "Monitor", 60);
        if (r.changed) last = r;
    };
    // With 0..5 as the range, 0.4 is choice 2 and 0.8 is choice 4. Both ends wrap: left from 0
    // gives 5, right from 5 gives 0.
    for (const Case c :
         {Case{0.0f, false, 5}, Case{1.0f, true, 0}, Case{0.4f, true, 3}, Case{0.8f, false, 3}}) {
        SCOPED_TRACE(c.want);
        set("omode", c.from);
        // At most one undo step is recorded for one frame count, so it moves on before each case;
        // otherwise the steps + 1 below would not hold.
        ++state_->frame_count;
        const std::size_t steps = undo_steps();
        last = {};
        click_at(c.right ? at.right : at.left, body);
        EXPECT_EQ(last.changed, 1u);
        EXPECT_EQ(last.value, c.want);
        EXPECT_EQ(p.param->unmodulated_plain(), static_cast<float>(c.want));
        // The three entries are the begin, the set and the end of one gesture.
        EXPECT_EQ(host_->gestures.size(), 3u);
        EXPECT_EQ(undo_steps(), steps + 1);
    }

    // A right-click on an arrow asks for the parameter's menu.
    frame({.x = at.left.x, .y = at.left.y}, body);
    // The right button is set on ImGui's own input state and held for one frame only.
    ImGui::GetIO().MouseDown[1] = true;
    frame({.x = at.left.x, .y = at.left.y}, body);
    ImGui::GetIO().MouseDown[1] = false;
    ASSERT_TRUE(state_->context_menu_request.has_value());
    EXPECT_EQ(state_->context_menu_request->param_position, p.index);
    // The request carries the frame count at which it was made.
    EXPECT_EQ(state_->context_menu_request->frame, state_->frame_count);

    // Without help the hover line names the parameter and the click.
    p.param->set_name("Zq Choice");
    frame({.x = at.field.x, .y = at.field.y}, body);
    EXPECT_EQ(state_->hint, "Zq Choice: click to pick from the full list");
}

TEST_F(Pickers, IndexPickerStepsWithoutWrapAndFromBeyondTheEnd) {
    const std::vector<std::string> names{"A", "B", "C", "D"};
    const ControlRect rect{300, 100, 420, 122};
    struct Case {
        std::size_t current;
        bool right;
        bool changed;
        std::size_t want;
    };
    // The ends stop instead of wrapping: left from 0 and right from 3 report no change, and their
    // last number is not compared. An index beyond the four names enters at the near end: left
    // from 7 gives 3, the last one, not 6 or 2, and right from 4 gives 0.
    for (const Case c : {Case{0, false, false, 0}, Case{3, true, false, 0}, Case{1, false, true, 0},
                         Case{1, true, true, 2}, Case{7, false, true, 3}, Case{4, true, true, 0}}) {
        SCOPED_TRACE(fmt::format("{} {}", c.current, c.right ? ">" : "<"));
        IndexPick got;
        const auto body = [&] {
            const IndexPick r = index_picker(ui_, rect, "", names, c.current, ACCENT);
            // Only a changed result is kept, because the body runs in three frames and an
            // unchanged one would overwrite the pick.
            if (r.changed) got = r;
        };
        // Both points lie 10 points inside the rectangle's ends, over the arrows, at half its
        // height.
        click_at(c.right ? ImVec2(410, 111) : ImVec2(310, 111), body);
        EXPECT_EQ(got.changed, c.changed);
        if (c.changed) {
            EXPECT_EQ(got.index, c.want);
        }
    }
}

TEST_F(Pickers, IndexPickerWheelAboveHalfAPointStepsOncePerFrame) {
    const std::vector<std::string> names{"A", "B", "C", "D"};
    std::vector<std::size_t> picks;
    const auto body = [&] {
        const IndexPick r = index_picker(ui_, {300, 100, 420, 122}, "", names, 1, ACCENT);
        if (r.changed) picks.push_back(r.index);
    };
    frame({.x = 360, .y = 111}, body);
    // At 40 points a notch, the first value is exactly half a point and does nothing. Three
    // notches still step once, from 1 to 2, and 0.6 points the other way step from 1 to 0. The
    // current index is passed as 1 in every frame, so the picks do not build on each other.
    for (const float notches : {0.5f / 40, 3.0f, -0.6f / 40, 0.0f})
        frame({.x = 360, .y = 111, .wheel_notches = notches}, body);
    EXPECT_EQ(picks, (std::vector<std::size_t>{2, 0}));
}

TEST_F(Pickers, IndexListClosesOnAnOutsideClickAndScrollsToTheCurrentRowWhenReopened) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back(fmt::format("Item {}", i));
    const ControlRect rect{300, 100, 420, 122};
    // Has to be hashed exactly as the picker does it, from the panel, "pick" and the rectangle's
    // left and top. With any other id the lookups below would just return their default, false.
    const ImGuiID base = combine_id(combine_id(combine_id(ImHashStr("##panel"), "pick"), 300), 100);
    const auto open = [&] { return toolkit_memory().GetBool(base, false); };
    bool is_open = false, scrolled_mark = false;
    float list_scroll = -1;
    const auto body = [&] {
        index_picker(ui_, rect, names[30], names, 30, ACCENT);
        is_open = open();
        scrolled_mark = toolkit_memory().GetBool(combine_id(combine_id(base, "pop"), "scrolled"), false);
        // The popup's window name holds its id as eight hex digits, and the list is its first
        // child window. Until both exist, list_scroll keeps its old value, -1 at the start.
        if (ImGuiWindow* w =
                ImGui::FindWindowByName(fmt::format("##pick{:08x}", combine_id(base, "pop")).c_str()))
            if (!w->DC.ChildWindows.empty()) list_scroll = w->DC.ChildWindows[0]->Scroll.y;
    };
    click_at({360, 111}, body);
    EXPECT_TRUE(is_open);
    // ImGui applies a requested scroll in a later frame, so a few frames pass first. Moving the
    // pointer outside without pressing does not close the list.
    for (int i = 0; i < 3; ++i) frame({.x = 700, .y = 700}, body);
    EXPECT_GT(list_scroll, 0.0f);  // row 30 of 40 brought into view

    EXPECT_TRUE(scrolled_mark);
    click_at({700, 700}, body);  // outside both
    EXPECT_FALSE(is_open);
    EXPECT_FALSE(scrolled_mark);  // cleared: the next opening scrolls again

    click_at({360, 111}, body);  // reopened: scrolled again from the top
    EXPECT_TRUE(is_open);
    for (int i = 0; i < 3; ++i) frame({.x = 700, .y = 700}, body);
    EXPECT_GT(list_scroll, 0.0f);
}

// The id comes from the text before the colon, so a button keeps its identity when the value it
// shows changes. Neither the rectangle nor the last argument enters it: the two "Key" buttons
// differ in both and still match.
TEST_F(Pickers, DropdownLabelsShareTheIdUpToTheColon) {
    ControlResponse c, d, other, plain;
    frame({}, [&] {
        c = dropdown_button(ui_, {10, 10, 110, 34}, "Key: C", false);
        d = dropdown_button(ui_, {10, 40, 110, 64}, "Key: D", true);
        other = dropdown_button(ui_, {10, 70, 110, 94}, "Scale: Minor", false);
        plain = dropdown_button(ui_, {10, 100, 110, 124}, "Key", false);
    });
    EXPECT_EQ(c.id, d.id);
    EXPECT_NE(c.id, other.id);
    EXPECT_EQ(c.id, plain.id);
}

TEST(PickerGrid, ColumnsRowsSizeAndPlace) {
    const ControlRect screen{0, 0, 1240, 954};
    struct Case {
        std::size_t n;
        ControlRect anchor, screen;
        std::size_t columns, rows;
        ControlRect want;
    };
    const ControlRect mid{400, 300, 520, 326};
    // Cells are 96 by 28 with gaps of 4, inside margins of 8 and under a 30-point head. Two
    // columns are 8 + 96 + 4 + 96 + 8 = 212 wide, and three rows are 30 + 84 + 8 + 8 = 130 high.
    // The grid starts 30 left of the anchor and 6 below it. Placed above, its top is 880 - 6 - 130
    // = 744. It stays 4 points off the screen's sides, and when it cannot fit, the left margin
    // wins.
    const std::array cases{
        Case{6, mid, screen, 2, 3, {370, 332, 582, 462}},
        Case{7, mid, screen, 3, 3, {370, 332, 682, 462}},
        Case{17, mid, screen, 5, 4, {370, 332, 882, 494}},
        Case{3, {10, 300, 80, 326}, screen, 2, 2, {4, 332, 216, 430}},          // kept off the left edge
        Case{3, {1200, 300, 1236, 326}, screen, 2, 2, {1024, 332, 1236, 430}},  // and off the right edge
        Case{6, {400, 880, 520, 906}, screen, 2, 3, {370, 744, 582, 874}},      // no room below: above
        Case{6, mid, {0, 0, 150, 954}, 2, 3, {4, 332, 216, 462}},               // narrower than the grid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const PickerGrid g = picker_grid_layout(c.n, c.anchor, c.screen);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.rect, c.want);
    }
}

TEST(PickerGrid, OffAndCustomGoLast) {
    const std::vector<std::string> texts{"Off", "Warm", "Custom", "Tape", ""};
    const ItemNameFn label = [&](std::int32_t i) { return texts[static_cast<std::size_t>(i)]; };
    // Both ends of the range 0 to 4 are included. The ordinary items keep their order, and the
    // result holds the values themselves, not their places.
    EXPECT_EQ(picker_grid_order(0, 4, label), (std::vector<std::int32_t>{1, 3, 4, 0, 2}));
}

// The arrow picker's field opens the grid; "Off" (current, last cell) is lit in Highlight; a click
// on a cell is one undo step and one gesture and closes the grid.
TEST_F(Pickers, GridFromTheFieldPicksOneChoiceAndCloses) {
    const ParamRef p = param("dehum");  // Off, 50 Hz, 60 Hz
    const auto at = arrow_layout("De-Hum", 60);
    std::optional<std::int32_t> picked;
    const auto body = [&] {
        const ArrowPick r = arrow_picker(ui_, *setter_, *state_, p, "De-Hum", 60);
        if (r.changed) picked = r.value;
    };
    click_at(at.field, body);
    // The pointer leaves the grid before the colours are counted, so the lit cell is not one under
    // the mouse.
    frame({.x = 700, .y = 700}, body);
    const Theme theme = current_palette();
    int lit = 0;  // in the grid's own draw list
    const ImDrawData& data = *ImGui::GetDrawData();
    for (int i = 0; i < data.CmdListsCount; ++i)
        for (const ImDrawVert& v : data.CmdLists[i]->VtxBuffer)
            lit += v.col == im_color(with_alpha(theme[HIGHLIGHT], 60)) ? 1 : 0;
    EXPECT_GT(lit, 0) << "the current Off cell";

    // Field 26 points high: the grid's top is 6 below it; cells in the order 50 Hz, 60 Hz, Off.
    const float field_left = at.field.x - 30.0f;
    // These offsets are the ones picker_grid_layout uses: 30 left of the field and 6 below its
    // lower edge, which is 13 under its centre.
    const float grid_x = field_left - 30.0f, grid_y = at.field.y + 13.0f + 6.0f;
    // Three choices make two columns, so 60 Hz is the second cell of the first row. Its centre is
    // the margin 8, one column pitch of 100 and half a cell, 48; downwards it is the head of 30
    // and half of 28.
    const ImVec2 cell_60hz{grid_x + 8 + 100 + 48, grid_y + 30 + 14};
    ++state_->frame_count;
    const std::size_t steps = undo_steps();
    // Opening the grid came before this, so the list is emptied to count the pick alone.
    host_->gestures.clear();
    click_at(cell_60hz, body);
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(p.param->unmodulated_plain(), 2.0f);
    EXPECT_EQ(host_->gestures.size(), 3u);
    EXPECT_EQ(undo_steps(), steps + 1);

    picked.reset();
    click_at(cell_60hz, body);  // closed: the click lands on nothing
    EXPECT_EQ(picked, std::nullopt);
}

}  // namespace
}  // namespace keld::test_editor
