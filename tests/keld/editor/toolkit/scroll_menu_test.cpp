/*
 * Tests scroll areas and the two kinds of context-menu rows by running them in simulated frames
 * and reading back scroll positions, shared MIDI links and drawn colours. Scroll positions settle
 * over several frames, so those tests idle before they compare. The action rows act on the shared
 * links themselves and report closing through a reference, while the item rows hand back the
 * picked index and the sub-menu's state. The menu tests pass this state by reference, so it
 * carries over from frame to frame unless a test resets it.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "keld/editor/toolkit/menu_rows.h"
#include "keld/editor/toolkit/scroll_area.h"
#include "keld/plugin/shared_state.h"

namespace keld::test_editor {
namespace {

class ScrollAreas : public ControlsFixture, public ::testing::Test {};

TEST_F(ScrollAreas, AShortListDoesNotScroll) {
    // The values start at -1, which no scroll position has, so the checks also fail if the list's
    // callback is never run.
    float max_scroll = -1, y = -1;
    const auto body = [&](float notches) {
        frame({.x = 100, .y = 100, .wheel_notches = notches}, [&] {
            scroll_area_with_max_height(ui_, {50, 50, 250, 250}, 120,
                                        [&](const Ui&, const ControlRect& canvas) {
                                            // The list is 200 wide; 10 points are kept back from
                                            // the canvas.
                                            EXPECT_FLOAT_EQ(canvas.width(), 190);
                                            max_scroll = ImGui::GetScrollMaxY();
                                            y = ImGui::GetScrollY();
                                        });
        });
    };
    // Two still frames settle the layout, then the wheel turns down, and one more frame lets a
    // scroll take effect. The content is 120 high in a 200-point area, so there is nothing to
    // scroll.
    for (const float n : {0.0f, 0.0f, -3.0f, 0.0f}) body(n);
    EXPECT_EQ(max_scroll, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// The salt, not the rectangle, decides which stored position a list uses. All three lists hold
// 2000 points of content in 200, so each could scroll.
TEST_F(ScrollAreas, ListsWithOneSaltShareAPositionAndAnotherSaltStartsAtTheTop) {
    std::array<float, 3> y{};
    const auto body = [&](const Input& in) {
        frame(in, [&] {
            const auto list = [&](const ControlRect& r, std::string_view salt, float& out) {
                scroll_area_with_max_height(
                    ui_, r, 2000, salt, [&](const Ui&, const ControlRect&) { out = ImGui::GetScrollY(); });
            };
            list({50, 50, 250, 250}, "secb_grid_a", y[0]);
            list({300, 50, 500, 250}, "secb_grid_a", y[1]);
            list({550, 50, 750, 250}, "secb_grid_b", y[2]);
        });
    };
    for (int i = 0; i < 2; ++i) body({.x = 100, .y = 100});
    // The pointer is over the first list only, so the second can move only through the shared
    // salt.
    body({.x = 100, .y = 100, .wheel_notches = -2});  // scroll the first list down
    for (int i = 0; i < 4; ++i) body({.x = 100, .y = 100});
    EXPECT_GT(y[0], 0.0f);
    EXPECT_EQ(y[1], y[0]);
    EXPECT_EQ(y[2], 0.0f);
}

class MenuRows : public ControlsFixture, public ::testing::Test {
  protected:
    // Three action rows of 24 below a head of 32 end at 104, inside the height of 112.
    static constexpr ControlRect POPUP{100, 100, 336, 212};
    // The centre of action row i (rows from top + 32, 24 tall).
    static ImVec2 action_row(int i) { return {150, POPUP.y0 + 32 + 24 * i + 12}; }

    struct Outcome {
        std::string description;
        bool close = false;
    };
    // Clicks one of three rows over three frames and returns what they left in one shared Outcome,
    // so a close in any of them is kept. The learning flag and the slot stay fixed during the
    // click, as the body captures them from the arguments.
    Outcome click_action(int row, bool learning, std::optional<std::size_t> slot, bool bound) {
        const std::array<MenuRow, 3> rows{
            MenuRow{learning ? "Cancel MIDI Learn" : "MIDI Learn", true, "learn"},
            MenuRow{"Clear MIDI", bound, "Unlink the MIDI control that presses this button"},
            MenuRow{"Modulate: not for this button", false, "nothing to move"}};
        Outcome out;
        const auto body = [&] {
            context_menu_action_row(ui_, POPUP, 0x1000123, rows, 24, out.description,
                                    state_->shared->midi_links, learning, slot, out.close);
        };
        const ImVec2 p = action_row(row);
        frame({.x = p.x, .y = p.y}, body);
        frame({.x = p.x, .y = p.y, .down = true}, body);
        frame({.x = p.x, .y = p.y}, body);
        return out;
    }
};

TEST_F(MenuRows, LearnRowArmsOrCancelsAndClearUnbindsOnce) {
    SharedState& shared = *state_->shared;
    EXPECT_TRUE(click_action(0, false, std::nullopt, false).close);
    // Arming stores the button's id as the learn target; cancelling puts NO_TARGET back.
    EXPECT_EQ(shared.midi_links.learn_target.load(), 0x1000123);
    EXPECT_TRUE(click_action(0, true, std::nullopt, false).close);
    EXPECT_EQ(shared.midi_links.learn_target.load(), NO_TARGET);

    shared.midi_links.target[7].store(0x1000123);
    // The generation counts changes of the links, so it tells a real unbinding, one step up, from
    // a refused one, which leaves it as it was.
    const std::uint32_t generation = shared.midi_links.generation.load();
    EXPECT_TRUE(click_action(1, false, 7, true).close);
    EXPECT_EQ(shared.midi_links.target[7].load(), NO_TARGET);
    EXPECT_EQ(shared.midi_links.generation.load(), generation + 1);

    // A slot above 255 is refused; the menu still closes.
    EXPECT_TRUE(click_action(1, false, 300, true).close);
    EXPECT_EQ(shared.midi_links.generation.load(), generation + 1);
}

TEST_F(MenuRows, ADisabledRowExplainsItselfButIsNotHighlightedAndIgnoresClicks) {
    SharedState& shared = *state_->shared;
    shared.midi_links.target[3].store(0x1000123);
    // The slot is given but the row is disabled, so it is the enabled flag alone that stops the
    // click.
    const Outcome out = click_action(1, false, 3, false);
    EXPECT_EQ(out.description, "Unlink the MIDI control that presses this button");
    EXPECT_FALSE(out.close);
    EXPECT_EQ(shared.midi_links.target[3].load(), 0x1000123);
    // Counts vertices in the highlight colour in the last frame, where the pointer still rests on
    // the row.
    EXPECT_EQ(vertices_of(with_alpha(current_palette()[ACCENT_1], 45)), 0);
    // An enabled row is highlighted.
    click_action(0, false, std::nullopt, false);
    // The same query finds the colour on an enabled row, which shows that the zero above is not
    // just a wrong colour.
    EXPECT_GT(vertices_of(with_alpha(current_palette()[ACCENT_1], 45)), 0);
}

TEST_F(MenuRows, SeparatorsTakeNinePointsAndTheFirstRowHoldsTheSubMenu) {
    const std::vector<MenuRow> rows{{"Modulate with  >", true, "sources"},
                                    {"-", true, ""},
                                    {"-", true, ""},
                                    {"-", true, ""},
                                    {"Reset", true, "reset"}};
    bool submenu = false, hovered = false;
    std::string description;
    std::optional<std::size_t> picked;
    const std::array<Rgba, 1> dots{Rgba{1, 2, 3, 255}};
    const auto at = [&](float x, float y, bool down = false) {
        // Hover is cleared before each frame and so tells about that frame only; submenu,
        // description and picked carry over.
        hovered = false;
        frame({.x = x, .y = y, .down = down}, [&] {
            context_menu_item_row(ui_, POPUP, "GAIN", rows, 24, submenu, hovered, description, dots, picked);
        });
    };
    // Rows from top + 30: the first 24 tall, three separators 27, then "Reset".
    const float reset_top = POPUP.y0 + 30 + 24 + 27;
    at(150, reset_top + 1);
    at(150, reset_top + 1);
    EXPECT_EQ(description, "reset");
    // One point higher is still the last separator. The description is cleared between the two
    // frames, so the second must leave it empty by itself.
    at(150, reset_top - 1);
    description.clear();
    at(150, reset_top - 1);
    EXPECT_TRUE(description.empty());
    EXPECT_FALSE(hovered);

    at(150, POPUP.y0 + 42);
    EXPECT_TRUE(submenu);
    EXPECT_TRUE(hovered);
    EXPECT_EQ(vertices_of(Rgba{1, 2, 3, 255}) > 0, true);
    at(POPUP.x1 - 20, reset_top + 5);  // towards the sub-menu: stays open
    EXPECT_TRUE(submenu);
    at(150, reset_top + 5);  // down near the left edge: closes
    EXPECT_FALSE(submenu);
    at(150, reset_top + 5, true);
    at(150, reset_top + 5);
    // The index counts every row, separators included, so "Reset" is 4.
    EXPECT_EQ(picked, std::optional<std::size_t>(4));
}

}  // namespace
}  // namespace keld::test_editor
