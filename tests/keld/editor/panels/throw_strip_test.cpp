#include <gtest/gtest.h>

#include <fmt/format.h>

#include "keld/editor/core/undo_history.h"
#include "keld/editor/panels/throw_strip.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect ROW{20, 100, 1200, 134};
constexpr float MID_Y = 114;
constexpr std::string_view THROW_HINT =
    "Hold to throw the vocal into the delays (automate the Throw parameter in your DAW for exact words)";
constexpr std::string_view TAP_HINT = "Tap tempo: click in time (3+ taps) to set the echo time in ms";
// The dropdown spans (20, 100)-(124, 128); its popup opens 4 points below at the same left edge,
// with its mode rows from 8 points in, 24 apart.
constexpr float POPUP_X = 100, POPUP_TOP = 132;
float mode_row_y(int row) {
    return POPUP_TOP + 8 + 24.0f * static_cast<float>(row) + 10;
}

class ThrowStrip : public UiFixture, public ::testing::Test {
  protected:
    ThrowStrip() { strip(-1, -1, false); }  // the strip's area exists before the pointer moves over it
    void plain(std::string_view id, float v) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(v)));
    }
    float value(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    // One editor frame: the hint line starts empty and the frame counter moves on, as the main
    // frame does.
    void strip(float x, float y, bool down) {
        state_->hint.clear();
        ++state_->frame_count;
        frame(x, y, down, [&] { throw_strip_row(ui_, *setter_, *state_, ROW); });
    }
    void click_at(float x, float y) {
        strip(x, y, true);
        strip(x, y, false);
    }
    // A click on the AUTO THROW dropdown and the frame the popup first shows in.
    void open_popup() {
        click_at(POPUP_X, MID_Y);
        strip(POPUP_X, POPUP_TOP - 2, false);
    }
    // The first x along the row at which hovering shows `hint`.
    float find_x(std::string_view hint) {
        for (float x = ROW.x0; x < ROW.x1; x += 3) {
            strip(x, MID_Y, false);
            if (state_->hint == hint) return x + 6;
        }
        ADD_FAILURE() << "nothing shows " << hint;
        return -100;
    }
    int sets_of(std::string_view id) const {
        int n = 0;
        for (const auto& g : host_->gestures) n += g.kind == Gesture::Set && g.index == param(id).index;
        return n;
    }
};

TEST_F(ThrowStrip, ThrowIsWrittenOnPressAndReleaseOnlySoAutomationSurvivesTheHold) {
    const float x = find_x(THROW_HINT);
    host_->gestures.clear();
    strip(x, MID_Y, true);
    EXPECT_EQ(value("throw"), 1);
    EXPECT_EQ(value("thrmode"), 1) << "pressing also switches HOLD mode on";
    EXPECT_EQ(host_->gestures.size(), 6u) << "two complete gestures";

    set("throw", 0.0f);  // the host's automation while the button is still held
    set("thrmode", 0.0f);
    host_->gestures.clear();
    for (int i = 0; i < 5; ++i) strip(x, MID_Y, true);
    EXPECT_TRUE(host_->gestures.empty()) << "nothing written while held";
    EXPECT_EQ(value("throw"), 0);

    strip(x + 200, MID_Y + 200, false);  // let go off the button
    EXPECT_EQ(sets_of("throw"), 1);
    EXPECT_EQ(value("throw"), 0);
    EXPECT_EQ(sets_of("thrmode"), 0);
    strip(x, MID_Y, false);
    EXPECT_EQ(sets_of("throw"), 1) << "nothing more once released";
    EXPECT_TRUE(state_->history.steps.empty()) << "no undo step";
}

TEST_F(ThrowStrip, TapsSetTheEchoTimeInMs) {
    struct Case {
        std::vector<int> frames_between;  // idle frames (1/60 s each) before each further tap
        float want_ms;
    };
    // A click is two frames (press, release) of 1/60 s.
    const std::array cases{Case{{28}, 500}, Case{{28, 28}, 500}, Case{{70}, 1200}};
    const float x = find_x(TAP_HINT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want_ms);
        plain("echoms", 0);
        plain("echot", 350);
        for (int i = 0; i < 200; ++i) strip(-1, -1, false);  // a pause starts a new measurement
        click_at(x, MID_Y);
        EXPECT_NEAR(value("echot"), 350, 0.01f) << "a single tap sets nothing";
        for (const int idle : c.frames_between) {
            for (int i = 0; i < idle; ++i) strip(-1, -1, false);
            click_at(x, MID_Y);
        }
        EXPECT_NEAR(value("echot"), c.want_ms, 1.0f);
        EXPECT_EQ(value("echoms"), 1) << "the echo switches to ms";
    }
}

TEST_F(ThrowStrip, PopupModeRowsSetBothSwitchesAndOnlyOffAndHoldClose) {
    plain("athrow", 2);
    plain("athrowlv", 64);
    strip(POPUP_X, MID_Y, false);
    EXPECT_EQ(
        state_->hint,
        "AUTO THROW is on (Every phrase): ZT KELD hears where each phrase ends and throws its last word "
        "into a big wash, on the beat. Level at 64%. Click to change.");
    open_popup();
    strip(POPUP_X, mode_row_y(1), false);
    EXPECT_EQ(state_->hint,
              "The echoes only get your vocal while THROW is held, or where you automate Throw in your DAW.");

    click_at(POPUP_X, mode_row_y(2));  // AUTO: ECHO
    EXPECT_EQ(value("athrow"), 1);
    EXPECT_EQ(value("thrmode"), 0);
    strip(POPUP_X, mode_row_y(3), false);
    EXPECT_EQ(state_->hint, "The last word of each phrase blooms into a huge reverb wash in the pause.")
        << "an AUTO row leaves the popup open";

    click_at(POPUP_X, mode_row_y(1));  // HOLD
    EXPECT_EQ(value("athrow"), 0);
    EXPECT_EQ(value("thrmode"), 1);
    strip(POPUP_X, mode_row_y(3), false);
    EXPECT_NE(state_->hint.substr(0, 8), "The last") << "HOLD closed the popup";
    EXPECT_EQ(state_->history.steps.size(), 2u) << "one undo step per choice";
    undo_redo(*state_, *setter_, 1);
    EXPECT_EQ(value("athrow"), 1);
    EXPECT_EQ(value("thrmode"), 0);
}

TEST_F(ThrowStrip, PopupPhraseRowsAndAClickOutsideClose) {
    open_popup();
    // Phrase rows start under the five mode rows and the 22-point heading.
    const float every_2nd = POPUP_TOP + 8 + 5 * 24 + 22 + 24 + 10;
    strip(POPUP_X, every_2nd, false);
    EXPECT_EQ(state_->hint, "Throw the last word of every 2nd phrase (e.g. the end of each couplet).");
    click_at(POPUP_X, every_2nd);
    EXPECT_EQ(value("athrowev"), 1);
    EXPECT_TRUE(state_->history.steps.empty());
    click_at(700, 600);
    strip(POPUP_X, every_2nd, false);
    EXPECT_TRUE(state_->hint.empty()) << "closed by the click outside";
}

TEST(AutoThrowPopupPlace, BelowTheDropdownUnlessItWouldLeaveTheScreen) {
    struct Case {
        float dropdown_top, screen_bottom, want_top;
    };
    constexpr std::array cases{Case{100, 954, 132}, Case{634, 954, 666}, Case{635, 954, 635 - 4 - 282}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropdown_top);
        const ControlRect r =
            auto_throw_popup_rect({20, c.dropdown_top, 124, c.dropdown_top + 28}, c.screen_bottom);
        EXPECT_EQ(r, (ControlRect{20, c.want_top, 270, c.want_top + 282}));
    }
}

}  // namespace
}  // namespace keld::test_editor
