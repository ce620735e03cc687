#include "keld/editor/frame/assist_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "controls_fixture.h"
#include "keld/assistant/coach_steps.h"
#include "keld/editor/assistant/assist_page_model.h"
#include "keld/editor/assistant/assist_request.h"
#include "keld/stages/take/take_recorder.h"
#include "page_area.h"

namespace keld::test_editor {
namespace {

class AssistPanel : public ControlsFixture, public ::testing::Test {
  protected:
    AssistPanel() { state_->assist_open = true; }
    void draw() { assist_panel(ui_, *setter_, *state_, PAGE_AREA); }
    void idle(const Input& at, int frames = 1) {
        for (int i = 0; i < frames; ++i) frame(at, [&] { draw(); });
    }
    [[nodiscard]] AssistPageLayout layout() const {
        return assist_page_layout(PAGE_AREA, !state_->pending_fixes.empty(), state_->coach_step.has_value());
    }
    // Clicks the middle of `r`; returns the text the click sent, if any.
    std::optional<std::string> click(const ControlRect& r) {
        const std::size_t before = state_->assist_log.size();
        Input at{r.cx(), r.cy()};
        idle(at, 2);  // the first frame makes the window the pointer is over
        at.down = true;
        idle(at);
        at.down = false;
        idle(at);
        for (std::size_t k = before; k < state_->assist_log.size(); ++k)
            if (state_->assist_log[k].from_user) return state_->assist_log[k].text;
        return std::nullopt;
    }
};

TEST_F(AssistPanel, EveryControlSendsItsText) {
    const AssistPageLayout l = layout();
    ASSERT_EQ(l.chips.size(), 6u);  // "undo" does not fit beside the others at this width
    for (std::size_t k = 0; k < l.chips.size(); ++k) EXPECT_EQ(click(l.chips[k]), ASSIST_PAGE_CHIPS[k]) << k;
    EXPECT_EQ(click(l.undo.value()), "undo");

    state_->assist_input = "more air";
    EXPECT_EQ(click(l.send), "more air");
    EXPECT_TRUE(state_->assist_input.empty());

    assist_handle_request(*state_, *setter_, "why is it muddy?");
    EXPECT_EQ(click(layout().fix_it.value()), "fix it");
    EXPECT_TRUE(state_->pending_fixes.empty());

    EXPECT_EQ(click(l.coach.coach_me), "coach me");
    ASSERT_EQ(state_->coach_step, 0);
    EXPECT_EQ(click(layout().coach.back), std::nullopt);  // BACK on the first step sends nothing
    EXPECT_EQ(click(layout().coach.next), "next");
    EXPECT_EQ(click(layout().coach.main), "fix it");  // DO IT FOR ME
    EXPECT_EQ(click(layout().coach.back), "back");
    EXPECT_EQ(click(layout().coach.stop), "stop coaching");
    EXPECT_FALSE(state_->coach_step);

    EXPECT_EQ(click(layout().close), std::nullopt);
    EXPECT_FALSE(state_->assist_open);
}

TEST_F(AssistPanel, ListenProgressCancelsAndTheListeningStepWaits) {
    EXPECT_EQ(click(layout().action_row), "listen");
    ASSERT_TRUE(state_->diagnose_running);
    idle({});
    EXPECT_EQ(state_->repaint_within, std::chrono::milliseconds{0});

    state_->coach_step = 0;  // the listening step: LISTENING… sends nothing during the run
    EXPECT_EQ(click(layout().coach.main), std::nullopt);
    EXPECT_TRUE(state_->diagnose_running);

    const std::size_t lines = state_->assist_log.size();
    EXPECT_EQ(click(layout().action_row), std::nullopt);
    EXPECT_FALSE(state_->diagnose_running);
    EXPECT_EQ(state_->shared->take->analysis_source.load(), 0);
    ASSERT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_EQ(state_->assist_log.back().text, "Listening cancelled.");

    EXPECT_EQ(click(layout().coach.main), "listen");  // LISTEN once no run is going
}

TEST_F(AssistPanel, LogStartsAtTheNewestRequestAndReturnsToTopWhenItShrinks) {
    const ControlRect view = layout().text_area;
    const Input over{view.cx(), view.cy()};
    state_->assist_log.clear();
    idle(over);
    EXPECT_EQ(state_->log_scroll, 0.0f);

    for (int i = 0; i < 40; ++i) state_->assist_log.push_back({false, "earlier reply " + std::to_string(i)});
    state_->assist_log.push_back({true, "darker"});
    for (int i = 0; i < 60; ++i) state_->assist_log.push_back({false, "a reply line " + std::to_string(i)});
    idle(over);
    const float at_request = state_->log_scroll;
    EXPECT_GT(at_request, 0.0f);
    state_->assist_log.push_back({false, "one more reply"});
    idle(over);
    EXPECT_EQ(state_->log_scroll, at_request);  // still the request, not the end of the log

    idle({.x = over.x, .y = over.y, .wheel_notches = -100.0f});  // far past the end: held at the limit
    const float limit = state_->log_scroll;
    EXPECT_GT(limit, at_request);
    idle({.x = over.x, .y = over.y, .wheel_notches = -1.0f});
    EXPECT_EQ(state_->log_scroll, limit);

    state_->assist_log.resize(2);
    idle(over);
    EXPECT_EQ(state_->log_scroll, 0.0f);
}

}  // namespace
}  // namespace keld::test_editor
