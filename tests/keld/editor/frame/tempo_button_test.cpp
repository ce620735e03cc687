#include "keld/editor/frame/tempo_button.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "keld/editor/core/tempo_actions.h"

namespace keld::test_editor {
namespace {

// The button as the pitch strip places it; the popup opens under it at (100, 120).
constexpr ControlRect BUTTON{100, 100, 218, 116};
constexpr float POPUP_X = 100, POPUP_Y = 120;
// TAP and ½× in the popup's tempo row, DAW, and a plain spot of the popup's panel.
constexpr Input TAP{POPUP_X + 8 + 84 + 4 + 22, POPUP_Y + 58 + 13};
constexpr Input HALF{POPUP_X + 8 + 84 + 4 + 44 + 4 + 18, POPUP_Y + 58 + 13};
constexpr Input DAW{POPUP_X + 70, POPUP_Y + 38};
constexpr Input PANEL{POPUP_X + 200, POPUP_Y + 110};

class TempoButton : public ControlsFixture, public ::testing::Test {
  protected:
    void draw() { tempo_button(ui_, *setter_, *state_, BUTTON); }
    void idle(const Input& at, int frames) {
        for (int i = 0; i < frames; ++i) frame(at, [&] { draw(); });
    }
    // Hover, press, release.
    void click(Input at) {
        idle(at, 1);
        at.down = true;
        idle(at, 1);
        at.down = false;
        idle(at, 1);
    }
    [[nodiscard]] bool popup_open() {
        // A popup's DAW button reacts to hovering; a closed popup leaves the hint empty.
        state_->hint.clear();
        idle(DAW, 1);
        return state_->hint.starts_with("Follow your DAW");
    }
    [[nodiscard]] float own() const { return param("tmpbpm").param->unmodulated_plain(); }
    [[nodiscard]] bool own_on() const { return own_tempo_on(*state_); }
};

TEST_F(TempoButton, ThreeTapsHalfASecondApartSetOwnTempo120) {
    click({150, 108});
    ASSERT_TRUE(popup_open());
    set("tmpbpm", static_cast<float>(param("tmpbpm").param->plain_to_normalized(90.0f)));
    for (int tap = 0; tap < 3; ++tap) {
        if (tap == 2) {
            EXPECT_FALSE(own_on());  // two taps set nothing
        }
        click(TAP);
        idle(TAP, 27);  // three frames per click at 1/60 s: 0.5 s between taps
    }
    EXPECT_NEAR(own(), 120.0f, 0.05f);
    EXPECT_TRUE(own_on());
    EXPECT_TRUE(state_->history.steps.empty());  // no undo step

    click(HALF);
    EXPECT_NEAR(own(), 60.0f, 0.05f);
    click(DAW);
    EXPECT_FALSE(own_on());
}

TEST_F(TempoButton, OpensOnClickAndClosesOnlyOnAPressOutsideOrASecondClick) {
    EXPECT_FALSE(popup_open());
    click({150, 108});
    EXPECT_TRUE(popup_open());
    click(PANEL);  // its own panel keeps it open
    EXPECT_TRUE(popup_open());
    click({600, 600});
    EXPECT_FALSE(popup_open());

    click({150, 108});
    ASSERT_TRUE(popup_open());
    click({150, 108});  // the button again closes it (and does not reopen it on release)
    EXPECT_FALSE(popup_open());
}

TEST_F(TempoButton, CaptionAndHintFollowTheTempoInUse) {
    state_->shared->host_tempo.store(93.5f);
    idle({150, 108}, 2);  // the first frame makes the window the pointer is over
    EXPECT_TRUE(state_->hint.starts_with("TEMPO: following your DAW (93.5 BPM)")) << state_->hint;
    set("tmpown", 1.0f);
    idle({150, 108}, 1);
    EXPECT_TRUE(state_->hint.starts_with("TEMPO: OWN at 120.0 BPM")) << state_->hint;
}

}  // namespace
}  // namespace keld::test_editor
