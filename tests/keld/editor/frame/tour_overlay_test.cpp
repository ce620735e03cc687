// The tour in the whole main frame on a headless context: the card's buttons for each kind of
// step, clicks that reach only the card, and every step of both tours finding the controls it
// points at in the frame it is drawn over.
#include "keld/editor/frame/tour_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "keld/editor/assistant/tour.h"
#include "keld/editor/assistant/tour_files.h"
#include "keld/editor/core/control_registry.h"
#include "keld/editor/frame/main_frame.h"
#include "keld/presets/user_settings.h"
#include "platform/atomic_file.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

class TourOverlay : public UiFixture, public ::testing::Test {
  protected:
    void draw(float x = -1, float y = -1, bool down = false) {
        frame(x, y, down, [&] { main_frame(ui_, *setter_, *state_); });
    }
    // Centre of the control this frame registered under `name` (the card's buttons included).
    [[nodiscard]] static std::optional<ControlRect> drawn(std::string_view name) {
        const std::array<std::string_view, 1> names{name};
        return find_control_rect(names, std::nullopt);
    }
    void click_button(std::string_view name) {
        draw();
        const auto r = drawn(name);
        ASSERT_TRUE(r) << name;
        draw(r->cx(), r->cy(), true);
        draw(r->cx(), r->cy(), false);
    }
    void show(bool full, std::uint8_t step) {
        state_->tour = step;
        state_->tour_full = full;
        draw();  // the step's tab action runs at the end of this frame
        draw();
    }
};

TEST_F(TourOverlay, EachKindOfStepShowsItsButtons) {
    struct Case {
        std::string_view what;
        bool full;
        std::uint8_t step;
        std::vector<std::string_view> shown, hidden;
    };
    const std::array cases{
        Case{"welcome",
             false,
             0,
             {"QUICK TOUR \u00b7 1 min", "FULL TOUR \u00b7 everything", "SKIP"},
             {"NEXT"}},
        Case{"quick step", false, 4, {"NEXT", "BACK", "SKIP"}, {"\u25c0 WELCOME", "DONE"}},
        Case{"first chapter", true, 1, {"\u25c0 WELCOME", "INPUT \u25b6", "NEXT"}, {"DONE"}},
        Case{"SETTINGS chapter", true, 47, {"\u25c0 OUTPUT", "DONE \u25b6", "NEXT"}, {}},
        Case{"last step", true, 48, {"DONE", "BACK", "\u25c0 SETTINGS"}, {"SKIP", "NEXT", "DONE \u25b6"}},
        Case{"full welcome",
             true,
             0,
             {"QUICK TOUR \u00b7 1 min", "FULL TOUR \u00b7 everything"},
             {"TOP BAR \u25b6", "NEXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.full, c.step);
        for (const std::string_view name : c.shown) EXPECT_TRUE(drawn(name)) << name;
        for (const std::string_view name : c.hidden) EXPECT_FALSE(drawn(name)) << name;
    }
}

TEST_F(TourOverlay, ClicksReachOnlyTheCard) {
    start_tour(*state_);
    draw();
    draw(1172, 44, true);  // BYPASS under the dimmed header
    draw(1172, 44, false);
    EXPECT_EQ(param("byp").param->unmodulated_plain(), 0.0f);
    EXPECT_EQ(state_->tour, 0);

    click_button("FULL TOUR");
    EXPECT_TRUE(state_->tour_full);
    EXPECT_EQ(state_->tour, 1);
    click_button("NEXT");
    EXPECT_EQ(state_->tour, 2);
    click_button("\u25c0 WELCOME");
    EXPECT_EQ(state_->tour, 0);
    click_button("QUICK TOUR");
    EXPECT_FALSE(state_->tour_full);
    EXPECT_EQ(state_->tour, 1);
    click_button("SKIP");
    EXPECT_FALSE(state_->tour);
}

TEST_F(TourOverlay, StartsOnTheFirstFrameOfANewStateOnlyWhenTheSettingIsOn) {
    draw();
    EXPECT_FALSE(state_->tour) << "tour_at_start.txt says off";

    std::filesystem::remove(user_data_dir() / "tour_at_start.txt");
    state_->tour_checked = false;  // as a new instance's state
    state_->settings_open = true;
    draw();
    EXPECT_EQ(state_->tour, 0);
    EXPECT_FALSE(state_->tour_full);
    EXPECT_FALSE(state_->settings_open);
    EXPECT_TRUE(drawn("FULL TOUR"));
    end_tour(*state_);
    draw();  // a window opened again on the same state
    EXPECT_FALSE(state_->tour);
    EXPECT_EQ(*platform::read_file(user_data_dir() / "tour_done"), "1");
}

TEST_F(TourOverlay, TheWelcomeCheckboxAndTheSettingsSwitchFlipTheFile) {
    std::filesystem::remove(user_data_dir() / "tour_at_start.txt");
    start_tour(*state_);
    draw();
    const auto quick = drawn("QUICK TOUR");
    ASSERT_TRUE(quick);
    // The checkbox row's middle: 14 points in from the card's left, 52 + 13 below the tour buttons' top.
    const float row_x = quick->x0 + 40, row_y = quick->y0 + 52 + 13;
    draw(row_x, row_y, true);
    draw(row_x, row_y, false);
    EXPECT_FALSE(tour_at_start_enabled());
    EXPECT_EQ(state_->tour, 0);

    end_tour(*state_);
    state_->settings_open = true;
    draw();
    EXPECT_TRUE(drawn("TOUR AT START: OFF"));
    click_button("TOUR AT START");
    EXPECT_TRUE(tour_at_start_enabled());
    draw();
    EXPECT_TRUE(drawn("TOUR AT START: ON"));
}

// Every step whose spotlight names controls finds them in the view it is shown over: the 600
// entries hold all that the tour needs.
TEST_F(TourOverlay, EveryStepFindsTheControlsItNames) {
    std::size_t most = 0;
    for (const bool full : {false, true}) {
        const auto steps = full ? full_tour_steps() : quick_tour_steps();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << (full ? "full " : "quick ") << i << " " << steps[i].title);
            show(full, static_cast<std::uint8_t>(i));
            most = std::max(most, control_rects_offered());
            const TourTarget& t = steps[i].target;
            if (t.kind == TourTargetKind::None || t.kind == TourTargetKind::Area) continue;
            EXPECT_TRUE(find_control_rect(t.names(), std::nullopt));
            if (t.kind != TourTargetKind::AreaAndControls) continue;
            const ControlRect a = tour_area_rect(t.area, tour_areas(*state_));
            const bool scrolled_out = t.names()[0] == "+" || t.names()[0] == "SAFE";
            if (scrolled_out)  // past the right end of the scrolling tab bar at the default size
                EXPECT_EQ(tour_spotlight(steps[i], tour_areas(*state_)), a);
            else
                EXPECT_TRUE(
                    find_control_rect(t.names(), ControlRect{a.x0 - 2, a.y0 - 2, a.x1 + 2, a.y1 + 2}));
        }
    }
    EXPECT_TRUE(drawn("TAB CLEANUP"));
    EXPECT_LT(most, CONTROL_RECT_CAPACITY);
    std::printf("most control registrations in one frame: %zu\n", most);
}

}  // namespace
}  // namespace keld::test_editor
