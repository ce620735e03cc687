/*
 * Tests for reordering the processing chain by dragging section tabs, and for soloing sections.
 * The stored order holds thirteen sections without harmony; the tab row adds HARMONY at a place
 * worked out from an anchor section. The drag tests build the row as it stands, turn a pointer x
 * into a drop slot or a move, and check the result, for a move in the order, anchor, history and
 * log. Tabs and sections are numbered separately: TONE is tab 5, but its solo bit is 4.
 */
#include "keld/editor/core/chain_order_edit.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include "keld/editor/core/param_change.h"
#include "keld/plugin/shared_state.h"
#include "ui_fixture.h"

namespace keld {
namespace {

constexpr float TAB_WIDTH = 80.0f;
constexpr float GAP = 4.0f;
// The distance from one tab's left edge to the next, so the tab shown at place n starts at n * 84
// and has its middle at n * 84 + 40.
constexpr float PITCH = TAB_WIDTH + GAP;

class ChainEdit : public test_editor::UiFixture, public ::testing::Test {
  protected:
    // Each test starts with harmony anchored to tune, and sets another anchor itself if it needs
    // one.
    ChainEdit() { set_anchor(section::TUNE); }

    void set_anchor(SectionId anchor) { *state_->params->fields.harm_anchor.write() = anchor; }
    SectionId anchor() const { return *state_->params->fields.harm_anchor.read(); }
    void set_order(const ChainOrder& order) { set_chain_order(*state_, order); }

    std::vector<std::string> tab_titles() const {
        std::vector<std::string> titles;
        // The display order gives indexes into SECTION_TABS, from left to right as shown, not
        // section numbers.
        for (const std::uint8_t tab : tab_display_order(*state_))
            titles.emplace_back(SECTION_TABS[tab].title);
        return titles;
    }
    // The tab row as drawn now, and the x of the middle of its tab `tab`.
    TabRow row() {
        // Fetched on each call, since a move changes the order. x_of() searches this same array.
        tabs_ = tab_display_order(*state_);
        return TabRow{tabs_, 0.0f, TAB_WIDTH, GAP};
    }
    // Calls row() first so that the search sees the present order. The result is the tab's place
    // times 84, its left edge, and callers add a few pixels to land in the left half.
    float x_of(std::uint8_t tab) {
        row();
        const auto at = std::find(tabs_.begin(), tabs_.end(), tab) - tabs_.begin();
        return static_cast<float>(at) * PITCH;
    }
    // A new frame, so that the next gesture may record its own undo step.
    void next_frame() { ++state_->frame_count; }

    std::array<std::uint8_t, TAB_COUNT> tabs_{};
};

// HARMONY goes right behind its anchor, within two limits: not behind DOUBLER or the sections
// after it, and not before TUNE. When TUNE itself stands last, the second limit wins and HARMONY
// ends the row.
TEST_F(ChainEdit, HarmonyFollowsItsAnchorButNeverPastTheSpaceSections) {
    struct Case {
        const char* name;
        ChainOrder order;
        SectionId anchor;
        std::vector<std::string> want;
    };
    const std::array cases{
        Case{"standard, anchor tune",
             DEFAULT_ORDER,
             section::TUNE,
             {"CLEANUP", "EQ", "DYNAMICS", "TUNE", "HARMONY", "PITCH EDIT", "TONE", "KELD ARP", "FX", "RACK",
              "DOUBLER", "DELAY", "REVERB", "IMAGER"}},
        Case{"anchor imager stops before doubler",
             DEFAULT_ORDER,
             section::IMAGER,
             {"CLEANUP", "EQ", "DYNAMICS", "TUNE", "PITCH EDIT", "TONE", "KELD ARP", "FX", "RACK", "HARMONY",
              "DOUBLER", "DELAY", "REVERB", "IMAGER"}},
        Case{"anchor before tune stays behind tune",
             DEFAULT_ORDER,
             section::EQ,
             {"CLEANUP", "EQ", "DYNAMICS", "TUNE", "HARMONY", "PITCH EDIT", "TONE", "KELD ARP", "FX", "RACK",
              "DOUBLER", "DELAY", "REVERB", "IMAGER"}},
        Case{"anchor FX",
             DEFAULT_ORDER,
             section::FX,
             {"CLEANUP", "EQ", "DYNAMICS", "TUNE", "PITCH EDIT", "TONE", "KELD ARP", "FX", "HARMONY", "RACK",
              "DOUBLER", "DELAY", "REVERB", "IMAGER"}},
        Case{"anchor outside the order (harmony's own number)",
             DEFAULT_ORDER,
             section::HARMONY,
             {"CLEANUP", "EQ", "DYNAMICS", "TUNE", "HARMONY", "PITCH EDIT", "TONE", "KELD ARP", "FX", "RACK",
              "DOUBLER", "DELAY", "REVERB", "IMAGER"}},
        Case{"tune last: harmony at the end",
             ChainOrder{0, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10, 3},
             section::TUNE,
             {"CLEANUP", "EQ", "DYNAMICS", "PITCH EDIT", "TONE", "KELD ARP", "FX", "RACK", "DOUBLER", "DELAY",
              "REVERB", "IMAGER", "TUNE", "HARMONY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(c.order);
        set_anchor(c.anchor);
        EXPECT_EQ(tab_titles(), c.want);
    }
}

TEST_F(ChainEdit, DropSlotBetweenTabsAndOverHarmony) {
    // Standard order, anchor tune: HARMONY is shown fifth, at x 4 * 84 = 336.
    const float x_h = 4 * PITCH;
    struct Case {
        const char* name;
        float pointer_x;
        SectionId dragged;
        DropSlot want;
    };
    // The index counts the tabs, HARMONY left out, whose middle lies left of the pointer, and the
    // marker sits in the middle of a gap, 2 before a tab's left edge. At 2 * 84 - 1 = 167 the
    // pointer is past the middles at 40 and 124 but not the one at 208, so the index is 2 and the
    // marker is at 166.
    const std::array cases{
        Case{"before the first tab", 10.0f, section::FX, {0, true, -GAP / 2, HARM_SIDE_NONE}},
        Case{"past the middle of EQ and DYNAMICS",
             2 * PITCH - 1,
             section::FX,
             {2, true, 2 * PITCH - GAP / 2, HARM_SIDE_NONE}},
        Case{"left half of HARMONY", x_h + 10, section::FX, {4, true, x_h - GAP / 2, HARM_SIDE_LEFT}},
        Case{"right half of HARMONY",
             x_h + 50,
             section::FX,
             {4, true, x_h + TAB_WIDTH + GAP / 2, HARM_SIDE_RIGHT}},
        // The plain rule: past the middle of TUNE and PITCH EDIT (shown after HARMONY), before PITCH EDIT.
        Case{"tune over HARMONY", x_h + 10, section::TUNE, {4, true, 5 * PITCH - GAP / 2, HARM_SIDE_NONE}},
        Case{"doubler over HARMONY",
             x_h + 10,
             section::DOUBLER,
             {4, true, 5 * PITCH - GAP / 2, HARM_SIDE_NONE}},
        Case{"past the last tab", 20 * PITCH, section::FX, {13, true, 14 * PITCH - GAP / 2, HARM_SIDE_NONE}},
    };
    // In the last case index and marker count differently: the index is 13 because HARMONY is left
    // out, while the marker, at 14 * 84 - 2 = 1174, stands behind all fourteen tabs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DropSlot got = drop_slot_at(*state_, row(), c.pointer_x, c.dragged);
        EXPECT_EQ(got.index, c.want.index);
        EXPECT_FLOAT_EQ(got.marker_x, c.want.marker_x);
        EXPECT_EQ(got.harmony_side, c.want.harmony_side);
        EXPECT_TRUE(got.found);
    }
}

TEST_F(ChainEdit, DropOnHarmonyMakesTheAnchorAndMovingItAwayGivesHarmonyBackToTune) {
    // Sets up a drag in progress, which the move has to clear.
    state_->section_drag = section::FX;
    // 10 past the left edge is still the left half of HARMONY. A drop there has a side, and that
    // makes FX the anchor.
    move_section_to(*state_, row(), x_of(HARMONY_TAB) + 10, section::FX);

    EXPECT_EQ(anchor(), section::FX);
    EXPECT_FALSE(state_->section_drag.has_value());
    EXPECT_EQ(tab_titles(),
              (std::vector<std::string>{"CLEANUP", "EQ", "DYNAMICS", "TUNE", "FX", "HARMONY", "PITCH EDIT",
                                        "TONE", "KELD ARP", "RACK", "DOUBLER", "DELAY", "REVERB", "IMAGER"}));
    // The text names harmony together with tune although the tabs show it behind FX, and it ends
    // with a limiter that has no tab.
    const std::string chain =
        "cleanup > EQ > dynamics > tune + harmony > FX > pitch edit > tone > keld arp > rack > doubler > "
        "delay > "
        "reverb > imager > limiter";
    EXPECT_EQ(chain_order_text(*state_->shared), chain);
    ASSERT_FALSE(state_->history.names.empty());
    EXPECT_EQ(state_->history.names.back(), "Moved FX in the chain");
    EXPECT_EQ(state_->assist_log.back().text, "Moved FX \u00b7 chain: " + chain);
    EXPECT_FALSE(state_->assist_log.back().from_user);
    {
        // The stored order is normalized before it is compared, and the braces end the read handle
        // before the next move.
        const auto stored = state_->params->fields.chain_order.read();
        EXPECT_EQ(ChainOrder(normalize_order(*stored)), current_chain_order(*state_));
    }

    next_frame();
    // 30 * 84 = 2520 lies far to the right of the row, which ends at 1172. FX goes to the end of
    // the order, and harmony, no longer tied to it, returns to tune.
    move_section_to(*state_, row(), 30 * PITCH, section::FX);
    EXPECT_EQ(anchor(), section::TUNE);
    EXPECT_EQ(current_chain_order(*state_).back(), section::FX);
    EXPECT_EQ(state_->history.names.size(), 2u);
}

TEST_F(ChainEdit, ADropThatKeepsTheOrderWritesNoOrderLabelOrLine) {
    const std::size_t lines = state_->assist_log.size();
    // TONE dropped on its own place.
    move_section_to(*state_, row(), x_of(5) + 5, section::TONE);
    // The drop was at 6 * 84 + 5 = 509, past PITCH EDIT's middle at 460 and before TONE's own at
    // 544. With HARMONY left out that is index 5, the place TONE already has.
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    EXPECT_EQ(state_->assist_log.size(), lines);
    // A step may have been recorded, but then it must have no name.
    for (const auto& name : state_->history.names) EXPECT_EQ(name, "");
    EXPECT_EQ(anchor(), section::TUNE);
}

TEST_F(ChainEdit, ResetGoesBackToTheStandardChain) {
    // The standard order back to front, again without harmony's number 11.
    set_order(ChainOrder{10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0});
    set_anchor(section::REVERB);
    reset_chain_order(*state_);
    EXPECT_EQ(current_chain_order(*state_), DEFAULT_ORDER);
    EXPECT_EQ(anchor(), section::TUNE);
    EXPECT_EQ(state_->history.names.back(), "Chain order reset");
    EXPECT_EQ(state_->assist_log.back().text, "Section order reset to the standard chain.");
    // The step recorded before the reset holds the reversed order.
    EXPECT_EQ(state_->history.steps.back().back(), 0.0f);
}

TEST_F(ChainEdit, SoloClickSolosOneTabCtrlFlipsItsBit) {
    struct Case {
        std::uint64_t mask;
        std::uint8_t tab;
        bool ctrl;
        std::uint64_t want;
    };
    // Bits and tabs differ: tab 5 is bit 4, tab 4 is bit 11 and tab 12 is bit 13.
    constexpr std::uint64_t TONE_BIT = 1u << 4, HARMONY_BIT = 1u << 11, ARP_BIT = 1u << 13;
    // A plain click solos the tab alone, even if others were soloed with it, and clears the mask
    // if it was the only one. With Ctrl the tab's own bit is flipped and the others stay.
    const std::array cases{
        Case{0, 5, false, TONE_BIT},
        Case{TONE_BIT, 5, false, 0},
        Case{TONE_BIT | HARMONY_BIT, 5, false, TONE_BIT},
        Case{TONE_BIT, 4, true, TONE_BIT | HARMONY_BIT},
        Case{TONE_BIT | HARMONY_BIT, 4, true, TONE_BIT},
        Case{0, 12, false, ARP_BIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tab " << int(c.tab) << " ctrl " << c.ctrl);
        state_->shared->solo_mask.store(c.mask);
        std::uint64_t got = 0;
        // The Ctrl key is set in ImGui's input state, so the call runs inside a frame, and got
        // carries its result out for the checks.
        frame(0, 0, false, [&] {
            ImGui::GetIO().KeyCtrl = c.ctrl;
            got = toggle_solo(ui_, *state_, c.tab);
            ImGui::GetIO().KeyCtrl = false;  // the frame's end checks the keys against their mods
        });
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(state_->shared->solo_mask.load(), c.want);
    }
}

TEST(SoloNames, TitlesInTabOrder) {
    EXPECT_EQ(solo_section_names(0), "");
    // KELD ARP, bit 13, comes before PITCH EDIT, bit 12, so the names don't follow the bits. Nor
    // do they follow the standard row on screen, where PITCH EDIT stands before KELD ARP; the tab
    // numbers decide.
    EXPECT_EQ(solo_section_names((1u << 12) | (1u << 13) | (1u << 0) | (1u << 11)),
              "CLEANUP + HARMONY + KELD ARP + PITCH EDIT");
}

}  // namespace
}  // namespace keld
