#include "keld/editor/presets/history_page.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "keld/editor/core/undo_history.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect PAGE{0, 0, 1000, 600};
// The middle of list row k: the list starts 52 below the page's top, a row every 34.
constexpr Input row(int k) {
    return {200, 52 + 34.0f * static_cast<float>(k) + 15};
}

class HistoryPage : public ControlsFixture, public ::testing::Test {
  protected:
    HistoryPage() { state_->history_open = true; }
    void draw() { history_page(ui_, *setter_, *state_, PAGE); }
    // Two frames of hovering (the first makes the windows), press, release.
    void click(Input at) {
        for (int i = 0; i < 2; ++i) frame(at, [&] { draw(); });
        at.down = true;
        frame(at, [&] { draw(); });
        at.down = false;
        frame(at, [&] { draw(); });
    }
    // A knob move: one undo step, then the value.
    void edit(float hpf) {
        ++state_->frame_count;
        push_undo_step(*state_);
        set("hpf", hpf);
    }
    [[nodiscard]] float hpf() const { return param("hpf").param->unmodulated_normalized(); }
};

TEST_F(HistoryPage, ARowClickJumpsToThatStepAndTheTopRowBackToTheLatestSound) {
    const float start = hpf();
    edit(0.2f);
    edit(0.4f);  // steps: the start, hpf 0.2; live: hpf 0.4
    // Rows: NOW, step 2, step 1.
    click(row(2));
    EXPECT_FLOAT_EQ(hpf(), start);
    ASSERT_TRUE(state_->history.browsing);
    EXPECT_EQ(state_->history.position, 0u);
    // The live sound was kept as step 3; the rows are now steps 3, 2, 1.
    const std::vector<HistoryRow> rows = history_row_list(*state_);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].text.starts_with(" 3.  latest sound \u00B7 ")) << rows[0].text;
    EXPECT_TRUE(rows[2].selected);

    click(row(2));  // the step in use: nothing happens
    EXPECT_EQ(state_->history.position, 0u);
    click(row(1));
    EXPECT_FLOAT_EQ(hpf(), 0.2f);
    click(row(0));
    EXPECT_FLOAT_EQ(hpf(), 0.4f);
    EXPECT_FALSE(state_->history.browsing);
}

TEST_F(HistoryPage, CloseLeavesThePageAndTheLiveRowDoesNothing) {
    edit(0.3f);
    click(row(0));
    EXPECT_FALSE(state_->history.browsing);
    EXPECT_FLOAT_EQ(hpf(), 0.3f);
    click({PAGE.x1 - 57, 24});
    EXPECT_FALSE(state_->history_open);
}

}  // namespace
}  // namespace keld::test_editor
