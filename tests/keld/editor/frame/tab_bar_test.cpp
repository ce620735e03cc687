/*
 * Checks the tab bar in two ways. The first tests call its layout and text functions with plain
 * numbers; the TabBar fixture then draws the whole bar, feeds it pointer input frame by frame and
 * reads the chain order, copy lists, undo labels and hints from the state. Places on the bar are
 * worked out with tab_bar_geometry() from the same rectangle and number of copies, so clicks
 * follow the layout. A section goes by several numbers: DELAY is tab 9, display position 11, copy
 * section 5 and chain number 8.
 */
#include "keld/editor/frame/tab_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include <imgui_internal.h>

#include "controls_fixture.h"
#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/frame/tab_bar_layout.h"
#include "keld/editor/toolkit/learnable.h"

namespace keld::test_editor {
namespace {

// The standard chain: CLEANUP, EQ, DYNAMICS, TUNE, HARMONY, PITCH EDIT, TONE, KELD ARP, FX, RACK,
// DOUBLER, DELAY, REVERB, IMAGER.
constexpr std::array<std::uint8_t, TAB_COUNT> STANDARD_TABS{0, 1, 2, 3, 4, 13, 5, 12, 6, 7, 8, 9, 10, 11};

// Fourteen tabs of 56 points with gaps of 5 take 14 x 61 = 854, and 144 more beside them make 998,
// the least width that fits. One point less turns on scrolling: the arrows take 24 at each end,
// 949 stay visible, and the scroll goes up to 998 - 949 = 49.
TEST(TabBarGeometry, FitsFourteenTabsFrom998PointsAndScrollsBelow) {
    const TabBarGeometry fit = tab_bar_geometry(0, 998, 14);
    EXPECT_FALSE(fit.scrolling);
    EXPECT_EQ(fit.tab_width, 56.0f);
    EXPECT_EQ(fit.origin, 0.0f);
    EXPECT_EQ(fit.max_scroll, 0.0f);

    const TabBarGeometry scroll = tab_bar_geometry(0, 997, 14);
    EXPECT_TRUE(scroll.scrolling);
    EXPECT_EQ(scroll.tab_width, 56.0f);
    EXPECT_EQ(scroll.origin, 24.0f);
    EXPECT_EQ(scroll.right, 973.0f);
    EXPECT_FLOAT_EQ(scroll.max_scroll, 14 * 61 + 144 - (997 - 48));  // C - (x1 - x0 - 48)
}

TEST(TabBarItems, CopiesStandWhereTheirAnchorsPlayThem) {
    // EQ 2 at the start, DELAY 2 after tune, TONE 2 with no entry, FX 2 at the end, RACK 2 after
    // a section not shown (after the last tab).
    const std::vector<SectionCopy> copies{{0, 0}, {5, 0}, {2, 0}, {3, 0}, {4, 0}};
    // DELAY 2 has two entries, 3 and 9; it stands after TUNE, so the first one counts. TONE 2 has
    // none and 77 matches no tab, so both go to the end of the row.
    const std::vector<SectionCopyAt> at{
        {0, 0, ANCHOR_START}, {5, 0, 3}, {3, 0, ANCHOR_END}, {4, 0, 77}, {5, 0, 9}};
    const TabBarItems row = tab_bar_items(STANDARD_TABS, copies, at);
    using K = TabItemKind;
    // Section items hold display positions and copy items hold indexes into copies. The copy in
    // front shifts sections 0 to 3 by one, and DELAY 2 makes it two for the rest, so HARMONY at
    // position 4 is item 6.
    const std::vector<TabBarItem> want{{K::Copy, 0},     {K::Section, 0},  {K::Section, 1},  {K::Section, 2},
                                       {K::Section, 3},  {K::Copy, 1},     {K::Section, 4},  {K::Section, 5},
                                       {K::Section, 6},  {K::Section, 7},  {K::Section, 8},  {K::Section, 9},
                                       {K::Section, 10}, {K::Section, 11}, {K::Section, 12}, {K::Section, 13},
                                       {K::Copy, 2},     {K::Copy, 3},     {K::Copy, 4}};
    EXPECT_EQ(row.items, want);
    EXPECT_EQ(row.copy_item, (std::vector<std::size_t>{0, 5, 16, 17, 18}));
    EXPECT_EQ(row.section_item[4], 6u);  // HARMONY
}

TEST(TabBarItems, DroppedCopyTakesTheSectionOnItsLeft) {
    const std::vector<SectionCopy> copies{{0, 0}};
    const std::vector<SectionCopyAt> at{{0, 0, ANCHOR_END}};
    const TabBarItems row = tab_bar_items(STANDARD_TABS, copies, at);  // EQ 2 is item 14
    // q is the gap the copy is dropped into, counted from the left, so the item before it is q -
    // 1. HARMONY can't be an anchor, so gap 5 goes back to TUNE, 3; gaps 14 and 15, on the two
    // sides of EQ 2 itself, both mean the end.
    struct Case {
        std::size_t q;
        std::uint8_t anchor;
    };
    for (const Case c : {Case{0, ANCHOR_START}, Case{1, 0}, Case{4, 3}, Case{5, 3} /* just behind HARMONY */,
                         Case{14, ANCHOR_END}, Case{15, ANCHOR_END}}) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(copy_drop_anchor(row, STANDARD_TABS, c.q), c.anchor);
    }
}

// A section is dropped among sections, so the width of a copy left of the pointer is taken off: at
// 35 one copy of 10 points lies to the left, which gives 25.
TEST(TabBarItems, DraggedSectionSeesTheRowWithoutCopies) {
    const std::vector<SectionCopy> copies{{0, 0}};
    const std::vector<SectionCopyAt> at{{0, 0, 1}};  // EQ 2 after EQ: item 2
    const TabBarItems row = tab_bar_items(STANDARD_TABS, copies, at);
    const float content = 15 * 10.0f + 144;
    // Half-way into DYNAMICS (item 3) is half-way into the second tab of the copy-free row.
    EXPECT_FLOAT_EQ(section_drag_x(row, 35, 0, 10, content), 25.0f);
    EXPECT_FLOAT_EQ(section_drag_x(row, 25, 0, 10, content), 20.0f);  // over the copy: its left edge
    EXPECT_FLOAT_EQ(section_drag_x(row, -50, 0, 10, content), 0.0f);
}

TEST(TabBarText, OptionsBadgeAndCpuNotes) {
    CopyOpt o;
    EXPECT_EQ(options_badge(o), "");
    o.parallel = true;
    o.chan = 9;
    o.follow = 2;
    o.auto_match = true;
    o.invert = true;
    // Each of the five options set adds one mark, in a fixed order; chan 9 gives the R here, as
    // chan 1 gives the M below.
    EXPECT_EQ(options_badge(o), "PRF=\u00d8");
    o = {};
    o.chan = 1;
    EXPECT_EQ(options_badge(o), "M");
    // 1.25 is exact in binary, so the tie goes to the even digit and prints 1.2; 0.75 prints 0.8
    // in the hover test for the same reason.
    EXPECT_EQ(tab_cpu_text(4, 1.25f), " \u00b7 CPU 1.2% (Tune + Harmony + Pitch Edit together)");
    EXPECT_EQ(tab_cpu_text(9, 3.0f), " \u00b7 CPU 3.0% (Doubler + Delay + Reverb together)");
    EXPECT_EQ(tab_cpu_text(1, 0.5f), " \u00b7 CPU 0.5%");
    for (const std::uint8_t tab : {3, 4, 12, 13})
        EXPECT_FALSE(tab_has_options(tab)) << SECTION_TABS[tab].title;
    EXPECT_TRUE(tab_has_options(0));
    EXPECT_TRUE(tab_has_options(11));
}

constexpr ControlRect BAR{10, 100, 1230, 136};

class TabBar : public ControlsFixture, public ::testing::Test {
  protected:
    // One editor frame. Hints and MIDI targets are cleared first, so what a test reads afterwards
    // comes from the last draw alone; a test that compares two draws has to copy the list in
    // between.
    void draw(const Input& input) {
        state_->midi_map_targets.clear();  // as the main frame does first
        state_->hint.clear();
        frame(input, [&] {
            poll_midi_activity(ui_, *state_);
            tab_bar(ui_, *setter_, *state_, rect_);
            flush_learnable_buttons(ui_, *state_);
        });
        ++state_->frame_count;
    }
    // A press at `from`, moves through `to` and a release there.
    void drag(ImVec2 from, ImVec2 to) {
        draw({.x = from.x, .y = from.y});
        draw({.x = from.x, .y = from.y, .down = true});
        draw({.x = from.x + (to.x - from.x) / 2, .y = to.y, .down = true});
        draw({.x = to.x, .y = to.y, .down = true});
        draw({.x = to.x, .y = to.y});
    }
    void click(ImVec2 at) {
        draw({.x = at.x, .y = at.y});
        draw({.x = at.x, .y = at.y, .down = true});
        draw({.x = at.x, .y = at.y});
    }
    [[nodiscard]] TabBarGeometry geometry() const {
        std::size_t copies = 0;
        // A broken lock makes read() give nothing, and the bar then counts as having no copies, as
        // tab_bar() itself takes it.
        if (const auto list = state_->params->fields.section_copies.read()) copies = list->size();
        return tab_bar_geometry(rect_.x0, rect_.x1, TAB_COUNT + copies);
    }
    // The centre of item `i` at the current scroll.
    [[nodiscard]] ImVec2 item_centre(std::size_t i) const {
        const TabBarGeometry g = geometry();
        // The pitch includes the gap between tabs, so the centre is half a tab width, not half a
        // pitch, from the item's left edge.
        return {g.origin - state_->tab_scroll + static_cast<float>(i) * g.pitch + g.tab_width / 2,
                rect_.cy()};
    }
    [[nodiscard]] std::string newest_label() const {
        return state_->history.names.empty() ? "" : state_->history.names.back();
    }
    // Writes the lists straight to the project, with no undo step, so a history that is still
    // empty later means the bar added nothing.
    void set_copies(std::vector<SectionCopy> copies, std::vector<SectionCopyAt> at) {
        *state_->params->fields.section_copies.write() = std::move(copies);
        *state_->params->fields.section_copies_at.write() = std::move(at);
    }

    ControlRect rect_ = BAR;
};

TEST_F(TabBar, ScrollModeArrowsAndWheelKeepTheScrollInRange) {
    rect_ = {10, 100, 710, 136};
    const TabBarGeometry g = geometry();
    // The row is 700 wide and needs 998, so the scroll reaches 998 - 652 = 346. One arrow click
    // moves three tabs, 3 x 61 = 183; the next would reach 366 and stops at 346.
    ASSERT_GT(g.max_scroll, 3 * g.pitch);
    const ImVec2 ahead{rect_.x1 - 10, rect_.cy()};
    click(ahead);
    EXPECT_FLOAT_EQ(state_->tab_scroll, 3 * g.pitch);
    for (int i = 0; i < 5; ++i) click(ahead);
    EXPECT_FLOAT_EQ(state_->tab_scroll, g.max_scroll);
    draw({.x = 400, .y = rect_.cy(), .wheel_notches = 1});  // up: back 40 points
    EXPECT_FLOAT_EQ(state_->tab_scroll, g.max_scroll - 40);
    draw({.x = 400, .y = rect_.y1 + 20, .wheel_notches = 1});  // off the row: nothing
    EXPECT_FLOAT_EQ(state_->tab_scroll, g.max_scroll - 40);
    draw({.x = 400, .y = rect_.cy(), .wheel_notches = 100});
    EXPECT_EQ(state_->tab_scroll, 0.0f);

    // Wide enough to fit: the scroll is forgotten and the wheel does nothing.
    state_->tab_scroll = 200;
    rect_ = {10, 100, 10 + 998, 136};
    draw({.x = 400, .y = rect_.cy(), .wheel_notches = -1});
    EXPECT_EQ(state_->tab_scroll, 0.0f);
}

TEST_F(TabBar, APickedTabTheEdgeCutsScrollsIntoView) {
    rect_ = {10, 100, 710, 136};
    const TabBarGeometry g = geometry();
    // The first item the right edge cuts, clicked on its visible part, then the same at the left.
    const auto cut_right = [&] {
        // With the right edge at 686 and item i ending at 90 + 61i, item 10 is the first one cut:
        // it runs from 644 to 700, and the click lands at 665, midway along its visible part.
        for (std::size_t i = 0; i < TAB_COUNT; ++i)
            if (item_centre(i).x + g.tab_width / 2 > g.right) return i;
        return TAB_COUNT;
    };
    const std::size_t i = cut_right();
    ASSERT_LT(i, TAB_COUNT);
    click({(item_centre(i).x - g.tab_width / 2 + g.right) / 2, rect_.cy()});
    draw({.x = -1, .y = -1});
    EXPECT_FLOAT_EQ(item_centre(i).x + g.tab_width / 2, g.right);

    state_->tab_scroll = g.max_scroll;
    draw({.x = -1, .y = -1});
    // Stops at the last item that starts left of the origin. At scroll 346 that is item 5, from -7
    // to 49, of which 34 to 49 can be seen.
    std::size_t j = 0;
    while (item_centre(j + 1).x - g.tab_width / 2 < g.origin) ++j;
    click({(g.origin + item_centre(j).x + g.tab_width / 2) / 2, rect_.cy()});
    draw({.x = -1, .y = -1});
    EXPECT_FLOAT_EQ(item_centre(j).x - g.tab_width / 2, g.origin);
}

TEST_F(TabBar, ClicksOpenTabsAndCopiesAndTheDotSwitchesTheSection) {
    set_copies({{0, 0}}, {{0, 0, 1}});  // EQ 2 right after EQ: item 2
    click(item_centre(2));
    EXPECT_TRUE(state_->tab_clicked);
    EXPECT_EQ(state_->selected_tab, 1);
    EXPECT_EQ(state_->copy_view, (CopyView{0, 0}));
    state_->tab_clicked = false;
    click(item_centre(1));  // EQ itself leaves the copy
    EXPECT_TRUE(state_->tab_clicked);
    EXPECT_FALSE(state_->copy_view.has_value());

    // The dot sits 7 points into the tab. A click there switches the section and must not open the
    // tab too.
    const ImVec2 dot{item_centre(1).x - geometry().tab_width / 2 + 7, rect_.cy()};
    state_->tab_clicked = false;
    click(dot);
    EXPECT_FALSE(state_->tab_clicked);
    EXPECT_EQ(param("eq_on").param->unmodulated_normalized(), 0.0f);
    EXPECT_EQ(newest_label(), "EQ off");
    draw({.x = dot.x, .y = dot.y});
    EXPECT_EQ(state_->hint, "EQ: off (bypassed) \u00b7 click the dot to switch it on");

    const ImVec2 copy_dot{item_centre(2).x - geometry().tab_width / 2 + 7, rect_.cy()};
    click(copy_dot);
    EXPECT_EQ(param("x2_eq_on").param->unmodulated_normalized(), 0.0f);
    EXPECT_EQ(newest_label(), "EQ 2 off");
}

TEST_F(TabBar, DraggingDelayLeftOfToneMovesItInTheChain) {
    // TONE is display position 6, DELAY 11.
    const ImVec2 tone = item_centre(6);
    // Dropped 10 points into TONE, in its left half, so DELAY lands in front of it.
    // order_position() takes chain numbers, 8 for DELAY and 4 for TONE, while the display order
    // holds tab numbers, 9 and 5.
    drag(item_centre(11), {tone.x - geometry().tab_width / 2 + 10, tone.y});
    const ChainOrder order = current_chain_order(*state_);
    EXPECT_EQ(order_position(order, 8), order_position(order, 4).value() - 1);
    EXPECT_EQ(newest_label(), "Moved DELAY in the chain");
    EXPECT_FALSE(state_->section_drag.has_value());
    EXPECT_EQ(tab_display_order(*state_)[6], 9);  // the DELAY tab now stands where TONE stood
}

TEST_F(TabBar, LockedChainAndHarmonyNeverDrag) {
    *state_->params->fields.chain_locked.write() = true;
    set_copies({{0, 0}}, {});
    drag(item_centre(11), item_centre(6));
    drag(item_centre(14), item_centre(2));
    *state_->params->fields.chain_locked.write() = false;
    // Unlocked first: HARMONY has to refuse the drag for its own sake, being made by Tune, and not
    // because of the lock.
    drag(item_centre(4), item_centre(9));  // HARMONY
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    EXPECT_TRUE(state_->params->fields.section_copies_at.read()->empty());
    EXPECT_TRUE(state_->history.steps.empty());
}

TEST_F(TabBar, CopyDroppedJustBehindHarmonyPlaysAfterTune) {
    set_copies({{0, 0}}, {});  // EQ 2 after the last tab: item 14
    const TabBarGeometry g = geometry();
    // Three points into item 5 the nearest gap is the one behind HARMONY. No copy can be anchored
    // there, so 3 (TUNE) is stored and EQ 2 ends up at item 4, in front of HARMONY.
    drag(item_centre(14), {item_centre(5).x - g.tab_width / 2 + 3, rect_.cy()});
    EXPECT_EQ(*state_->params->fields.section_copies_at.read(), (std::vector<SectionCopyAt>{{0, 0, 3}}));
    EXPECT_EQ(newest_label(), "Moved EQ 2");
    EXPECT_FALSE(state_->copy_drag.has_value());
    const TabBarItems row = tab_bar_items(tab_display_order(*state_), std::vector<SectionCopy>{{0, 0}},
                                          *state_->params->fields.section_copies_at.read());
    EXPECT_EQ(row.copy_item[0], 4u);  // between TUNE and HARMONY

    // To the front: before the first tab.
    drag(item_centre(4), {item_centre(0).x - g.tab_width / 2, rect_.cy()});
    EXPECT_EQ(*state_->params->fields.section_copies_at.read(),
              (std::vector<SectionCopyAt>{{0, 0, ANCHOR_START}}));
}

TEST_F(TabBar, FrozenEntriesOfDeletedCopiesGoNextFrame) {
    set_copies({{0, 0}}, {});
    *state_->params->fields.copy_frozen.write() = {{0, 0, {}}, {1, 2, {}}, {0, 1, {}}};
    // One draw drops the entries for {1, 2} and {0, 1}, which have no copy in the list; as entries
    // go by section and slot, one left behind would apply to the next copy put there.
    draw({});
    EXPECT_EQ(*state_->params->fields.copy_frozen.read(), (std::vector<FrozenCopy>{{0, 0, {}}}));
    unfreeze_copy(*state_->params, 0, 0);
    EXPECT_TRUE(state_->params->fields.copy_frozen.read()->empty());
}

TEST_F(TabBar, RightClickOnATabLeavesNoLearnRequestAndIdsStayPerTab) {
    set_copies({{0, 0}}, {});
    state_->midi_map_on = true;
    const ImVec2 eq = item_centre(1);
    draw({.x = eq.x, .y = eq.y});
    const std::vector<MidiMapTarget> first = state_->midi_map_targets;
    ImGui::GetIO().MouseDown[1] = true;
    draw({.x = eq.x, .y = eq.y});
    ImGui::GetIO().MouseDown[1] = false;
    EXPECT_FALSE(state_->learn_request.has_value());
    // Every tab, copy tab, "+", SAFE, the chain lock and CHAIN PRESETS is listed under its own id,
    // the same each frame.
    ASSERT_EQ(first.size(), TAB_COUNT + 5);
    std::vector<std::uint32_t> ids;
    for (const MidiMapTarget& t : first) ids.push_back(t.param_index);
    // unique() only finds equal neighbours, so the ids are sorted first; an empty leftover range
    // means that no two are the same.
    std::ranges::sort(ids);
    EXPECT_EQ(std::ranges::unique(ids).begin(), ids.end());
    draw({});
    EXPECT_EQ(state_->midi_map_targets.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(state_->midi_map_targets[i].param_index, first[i].param_index);
    EXPECT_EQ(state_->learnable_controls.at(first[1].param_index), "EQ tab (button)");
}

TEST_F(TabBar, MenuMidiLearnMakesTheTabThePendingRequest) {
    const ImVec2 eq = item_centre(1);
    draw({.x = eq.x, .y = eq.y});
    ImGui::GetIO().MouseDown[1] = true;
    draw({.x = eq.x, .y = eq.y});
    ImGui::GetIO().MouseDown[1] = false;
    draw({.x = eq.x, .y = eq.y});
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    const ImGuiWindow* popup = GImGui->OpenPopupStack[0].Window;
    ASSERT_NE(popup, nullptr);
    // The menu's first entry is MIDI learn: the first widget under the pointer going down.
    std::optional<ImVec2> entry;
    // The pointer goes down the popup in 3-point steps until ImGui reports a hovered widget, so
    // the test needs no exact row position.
    for (float y = popup->Pos.y; y < popup->Pos.y + 80 && !entry; y += 3) {
        draw({.x = popup->Pos.x + 30, .y = y});
        if (GImGui->HoveredId != 0) entry = ImVec2(popup->Pos.x + 30, y);
    }
    ASSERT_TRUE(entry.has_value());
    click(*entry);
    ASSERT_TRUE(state_->learn_request.has_value());
    EXPECT_EQ(state_->learn_request->name, "EQ tab");
    // The id is the one the tab is listed under for MIDI MAP.
    state_->midi_map_on = true;
    draw({});
    EXPECT_EQ(state_->midi_map_targets[1].param_index, state_->learn_request->learn_id);
    EXPECT_EQ(state_->learnable_controls.at(state_->learn_request->learn_id), "EQ tab (button)");
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
}

TEST_F(TabBar, AddSectionPopupAddsTheCopyAndShowsIt) {
    const TabBarGeometry g = geometry();
    // The + starts where a fifteenth tab would and is 30 wide, so e + 15 is its middle. The popup
    // is 200 wide with its right edge on the button's, hence left = e + 30 - 200.
    const float e = g.origin + TAB_COUNT * g.pitch;
    const ImVec2 plus{e + 15, rect_.cy()};
    click(plus);
    click(plus);  // a second click closes it again
    click(plus);
    // Row 3 of the popup is FX.
    const float left = e + 30 - 200;
    // The popup starts 4 points below the bar, with 34 above the rows and 26 a row; 11 more aims
    // inside row 3.
    click({left + 100, rect_.y1 + 4 + 34 + 26 * 3 + 11});
    EXPECT_EQ(*state_->params->fields.section_copies.read(), (std::vector<SectionCopy>{{3, 0}}));
    EXPECT_EQ(state_->copy_view, (CopyView{3, 0}));
    EXPECT_EQ(state_->selected_tab, 6);
    EXPECT_TRUE(state_->tab_clicked);
    EXPECT_EQ(newest_label(), "Added FX 2");
    // The popup closed with the pick: the same place picks nothing more.
    click({left + 100, rect_.y1 + 4 + 34 + 26 * 3 + 11});
    EXPECT_EQ(state_->params->fields.section_copies.read()->size(), 1u);
}

TEST_F(TabBar, AddSectionPopupClosesOnAFullRowWithoutAStep) {
    set_copies({{3, 0}, {3, 1}, {3, 2}, {3, 3}}, {});  // FX has all four copies
    const TabBarGeometry g = geometry();
    // Eighteen tabs need 18 x 61 + 144 = 1242 points and the bar has 1220, so it scrolls and the
    // scroll counts in the button's place.
    const float e = g.origin + (TAB_COUNT + 4) * g.pitch - state_->tab_scroll;
    click({e + 15, rect_.cy()});
    const float left = std::max(e + 30 - 200, 4.0f);
    const auto row = [&](int i) { return ImVec2{left + 100, rect_.y1 + 4 + 34 + 26.0f * i + 11}; };
    const std::size_t steps = state_->history.steps.size();
    click(row(3));
    EXPECT_EQ(state_->history.steps.size(), steps);
    // Closed: TONE's row at the same place adds nothing.
    click(row(2));
    EXPECT_EQ(state_->params->fields.section_copies.read()->size(), 4u);
}

TEST_F(TabBar, HoverLinesNameTheCpuShareAndTheLock) {
    set_copies({{5, 1}}, {});  // DELAY 3 after the last tab
    *state_->params->fields.section_copies_opts.write() = {{5, 1, CopyOpt{.parallel = true}}};
    state_->shared->section_cpu[1].store(9.0f);       // the whole chain
    state_->shared->section_cpu[2 + 1].store(1.25f);  // the EQ group
    state_->shared->section_cpu[2 + 7].store(4.0f);   // doubler + delay + reverb
    // copy_cpu goes by slot, then section: slot 1 of section 5 is DELAY 3.
    state_->shared->copy_cpu[1][5].store(0.75f);
    const auto hover = [&](std::size_t item) {
        const ImVec2 at = item_centre(item);
        draw({.x = at.x, .y = at.y});
        // Each draw clears the hint, so the text returned is that of the second frame, with the
        // pointer at rest.
        draw({.x = at.x, .y = at.y});
        return state_->hint;
    };
    EXPECT_EQ(hover(1),
              "EQ: click to open \u00b7 drag left/right to move it in the processing chain \u00b7 CPU 1.2%");
    EXPECT_EQ(hover(11),
              "DELAY: click to open \u00b7 drag left/right to move it in the processing chain \u00b7 CPU "
              "4.0% (Doubler + Delay + Reverb together)");
    EXPECT_TRUE(hover(4).starts_with("HARMONY: made by Tune;"));
    EXPECT_EQ(hover(14),
              "DELAY 3: a copy of DELAY with its own settings, playing right after the tab to its left (in "
              "PARALLEL) \u00b7 click to open \u00b7 drag to move it \u00b7 click the dot = on / off \u00b7 "
              "right-click for options \u00b7 CPU 0.8%");

    // Locked: section tabs explain nothing but HARMONY; copies still do.
    *state_->params->fields.chain_locked.write() = true;
    EXPECT_EQ(hover(1), "");
    EXPECT_TRUE(hover(4).starts_with("HARMONY: made by Tune;"));
    EXPECT_TRUE(hover(14).starts_with("DELAY 3: a copy of DELAY"));
}

TEST_F(TabBar, BrokenListsReadAsEmptyAndUnlocked) {
    set_copies({{0, 0}}, {});
    *state_->params->fields.chain_locked.write() = true;
    PersistedFields& f = state_->params->fields;
    // The stored values stay as they were; only the locks are broken. The chain was locked before,
    // so the drag below shows that an unreadable lock state counts as unlocked.
    for (fw::RwLock* lock : {&f.section_copies.lock(), &f.section_copies_at.lock(), &f.chain_locked.lock(),
                             &f.copy_frozen.lock(), &f.section_opts.lock(), &f.section_copies_opts.lock()})
        lock->mark_broken();
    EXPECT_EQ(geometry().pitch, tab_bar_geometry(rect_.x0, rect_.x1, TAB_COUNT).pitch);
    click(item_centre(2));
    EXPECT_EQ(state_->selected_tab, 2);  // no copy tab in between
    const ImVec2 tone = item_centre(6);
    drag(item_centre(11), {tone.x - geometry().tab_width / 2 + 10, tone.y});
    EXPECT_EQ(newest_label(), "Moved DELAY in the chain");
}

TEST_F(TabBar, ABoundControllerOpensItsTab) {
    state_->midi_map_on = true;
    draw({});
    const std::uint32_t eq_id = state_->midi_map_targets[1].param_index;
    ASSERT_EQ(state_->learnable_controls.at(eq_id), "EQ tab (button)");
    // As the audio side leaves it after binding controller 20 and a press of it.
    state_->shared->midi_links.target[20].store(static_cast<std::int32_t>(eq_id));
    // fired counts presses, and going up by one is one press; a single draw is then enough to poll
    // it and open the tab.
    state_->shared->midi_links.fired[20].fetch_add(1);
    draw({});
    EXPECT_EQ(state_->selected_tab, 1);
    EXPECT_TRUE(state_->tab_clicked);
}

}  // namespace
}  // namespace keld::test_editor
