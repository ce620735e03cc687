/*
 * Draws the chain list and the name field on their own and clicks at fixed points. The list
 * changes nothing itself: it reports a load or delete request through its out parameters, and the
 * tests read those after the last frame. Rows are 25 high, and a 24 high heading separates the
 * ready chains from the user's.
 */
#include "keld/editor/presets/chain_preset_lists.h"

#include <gtest/gtest.h>

#include <array>

#include "controls_fixture.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect LIST{100, 100, 400, 300};
constexpr std::array<ChainListEntry, 2> READY{{{"Radio", "Thin and loud"}, {"Stadium", "Huge"}}};
constexpr std::array<ChainListEntry, 2> USER{{{"Mine", "kept"}, {"Other", "also kept"}}};
// Rows: x from 104, 278 wide; ready rows at 100 and 125; the user's rows from 174.
constexpr float ROW_X = 150, DELETE_X = 368;

class ChainPresetLists : public ControlsFixture, public ::testing::Test {
  protected:
    void draw(const Input& input, std::span<const ChainListEntry> user) {
        // Requests are cleared before each frame, so after click() only one made in the release
        // frame is left.
        load_.reset();
        remove_.reset();
        frame(input, [&] { chain_preset_list(ui_, LIST, READY, user, hint_, load_, remove_); });
    }
    void click(float x, float y, std::span<const ChainListEntry> user) {
        draw({.x = x, .y = y}, user);
        draw({.x = x, .y = y, .down = true}, user);
        draw({.x = x, .y = y}, user);
    }
    std::string hint_ = "before";
    std::optional<ChainLoadRequest> load_;
    std::optional<std::size_t> remove_;
};

TEST_F(ChainPresetLists, ClicksAskToLoadOrDelete) {
    struct Case {
        float x, y;
        std::optional<ChainLoadRequest> load;
        std::optional<std::size_t> remove;
    };
    // The row is the distance from the block's top divided by 25: (136 - 100) / 25 gives ready row
    // 1, (210 - 174) / 25 gives user row 1, and y 185 is user row 0.
    const std::array cases{
        Case{ROW_X, 136, ChainLoadRequest{false, 1}, std::nullopt},
        Case{ROW_X, 210, ChainLoadRequest{true, 1}, std::nullopt}, Case{DELETE_X, 185, std::nullopt, 0},
        Case{351, 185, std::nullopt, std::nullopt},  // the gap between name and "X"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        click(c.x, c.y, USER);
        EXPECT_EQ(load_, c.load);
        EXPECT_EQ(remove_, c.remove);
    }
}

TEST_F(ChainPresetLists, ReadyChainsExplainThemselvesUserChainsDoNot) {
    draw({.x = ROW_X, .y = 110}, USER);
    // The same frame is drawn twice because a hover only counts from the second one.
    draw({.x = ROW_X, .y = 110}, USER);
    EXPECT_EQ(hint_, "Thin and loud");
    hint_ = "before";
    draw({.x = ROW_X, .y = 185}, USER);
    draw({.x = ROW_X, .y = 185}, USER);
    EXPECT_EQ(hint_, "before");
}

TEST_F(ChainPresetLists, WithoutUserChainsThereIsNothingToDelete) {
    click(DELETE_X, 185, {});
    EXPECT_FALSE(remove_.has_value());
    EXPECT_FALSE(load_.has_value());
    // An empty user list takes the same height as a list with one chain.
    EXPECT_EQ(chain_preset_content_height(2, 0), chain_preset_content_height(2, 1));
    EXPECT_EQ(chain_preset_content_height(3, 2), 3 * 25 + 24 + 2 * 25);
}

TEST_F(ChainPresetLists, NameFieldTakesTyping) {
    std::string name;
    const ControlRect field{100, 400, 300, 424};
    const auto body = [&] { chain_name_field(ui_, name, field); };
    frame({.x = 150, .y = 410}, body);
    frame({.x = 150, .y = 410, .down = true}, body);
    frame({.x = 150, .y = 410}, body);
    // The click before this gave the field the focus; queued characters are taken in by the next
    // frame.
    ImGui::GetIO().AddInputCharactersUTF8("Live");
    frame({.x = 150, .y = 410}, body);
    EXPECT_EQ(name, "Live");
}

}  // namespace
}  // namespace keld::test_editor
