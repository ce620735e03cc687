// The gui mode's script read into frames: what each command sends in which frame, and the
// commands refused before any window opens.
#include <gtest/gtest.h>
// After gtest: Xlib defines None, a name gtest uses.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <string_view>

#include "host/gui_script.h"

namespace {

using namespace testhost;
using Kind = ScriptStep::Kind;

// A script that fails to parse records the error and yields an empty Script, so the caller carries
// on. That is why the tests check the frame count with ASSERT, or use at(), before they index
// frames.
Script parsed(std::string_view text) {
    auto s = script_parse(text);
    EXPECT_TRUE(s) << s.error();
    return s ? *s : Script{};
}

TEST(GuiScript, DragPressesMovesAFrameApartAndReleasesAfter) {
    // Two steps from (10, 20) to (50, 60) move by (20, 20) each: frame 0 points and presses,
    // frames 1 and 2 reach (30, 40) and (50, 60), and frame 3 releases there, so 1 + 2 + 1 = 4
    // frames.
    const Script s = parsed("drag 10 20 50 60 2");
    ASSERT_EQ(s.frames.size(), 4u);
    ASSERT_EQ(s.frames[0].size(), 2u);
    EXPECT_EQ(s.frames[0][0].kind, Kind::Pointer);
    EXPECT_TRUE(s.frames[0][1].kind == Kind::Button && s.frames[0][1].down &&
                s.frames[0][1].button == Button1);
    EXPECT_EQ(s.frames[1].at(0).x, 30);
    EXPECT_EQ(s.frames[1].at(0).y, 40);
    EXPECT_EQ(s.frames[2].at(0).x, 50);
    const ScriptStep& release = s.frames[3].at(0);
    EXPECT_TRUE(release.kind == Kind::Button && !release.down && release.x == 50 && release.y == 60);
    EXPECT_FALSE(s.needs_audio);
}

TEST(GuiScript, EachCommandTakesAFrameAndWaitAddsItsCount) {
    // The click is frame 0, the wait fills frames 1 to 4, the double-click is frame 5 and the key
    // frame 6. The blank after a semicolon is skipped.
    const Script s = parsed("click 1 2;wait 3;dclick 5 6; key Return");
    ASSERT_EQ(s.frames.size(), 7u) << "wait 3 is its own frame and three more";
    for (std::size_t f = 1; f <= 4; ++f) EXPECT_TRUE(s.frames[f].empty());
    EXPECT_EQ(s.frames[5].size(), 5u) << "a double-click: pointer, then two presses and releases";
}

TEST(GuiScript, PrintIsAFrameOfItsOwnCarryingItsLabel) {
    const Script s = parsed("click 1 2;print after_click;wait 1");
    // One frame for the click, one for the print and two for "wait 1", which counts its own frame
    // as well.
    ASSERT_EQ(s.frames.size(), 4u);
    ASSERT_EQ(s.frames[1].size(), 1u);
    EXPECT_EQ(s.frames[1][0].kind, Kind::Print);
    EXPECT_EQ(s.frames[1][0].label, "after_click");
    EXPECT_FALSE(s.needs_audio);
}

TEST(GuiScript, ModifiersAreHeldAroundTheKey) {
    const Script s = parsed("key ctrl+shift+Tab");
    ASSERT_EQ(s.frames.size(), 1u);
    struct Want {
        KeySym sym;
        bool down;
        unsigned modifiers;
    };
    constexpr unsigned BOTH = ControlMask | ShiftMask;
    // Each event carries the modifiers held before it, as X key events do, so the Control press
    // has 0 and the Shift press has Control alone. Modifiers are released in reverse order, and
    // both releases are expected with the full mask.
    const std::array want{Want{XK_Control_L, true, 0},   Want{XK_Shift_L, true, ControlMask},
                          Want{XK_Tab, true, BOTH},      Want{XK_Tab, false, BOTH},
                          Want{XK_Shift_L, false, BOTH}, Want{XK_Control_L, false, BOTH}};
    ASSERT_EQ(s.frames[0].size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.frames[0][i].keysym, want[i].sym);
        EXPECT_EQ(s.frames[0][i].down, want[i].down);
        EXPECT_EQ(s.frames[0][i].modifiers, want[i].modifiers);
    }
}

TEST(GuiScript, HoldAndLetKeepAModifierDownBetweenThem) {
    const Script s = parsed("hold alt;click 5 6;let alt");
    ASSERT_EQ(s.frames.size(), 3u);
    ASSERT_EQ(s.frames[0].size(), 1u);
    EXPECT_TRUE(s.frames[0][0].keysym == XK_Alt_L && s.frames[0][0].down && s.frames[0][0].modifiers == 0);
    ASSERT_EQ(s.frames[2].size(), 1u);
    // The release carries Mod1Mask, so the parser must remember the held modifier across the
    // click's frame in between.
    EXPECT_TRUE(s.frames[2][0].keysym == XK_Alt_L && !s.frames[2][0].down &&
                s.frames[2][0].modifiers == Mod1Mask);
    // An unknown modifier name and a missing one are both refused.
    EXPECT_FALSE(script_parse("hold meta"));
    EXPECT_FALSE(script_parse("let"));
}

TEST(GuiScript, TypeSendsEveryCharacterSpacesAndUtf8Included) {
    const Script s = parsed("type a é—");
    // Latin-1 characters have keysyms equal to their code. Others use 0x1000000 plus the code
    // point, so the dash U+2014 becomes 0x1002014.
    const std::array<KeySym, 4> want{XK_a, XK_space, XK_eacute, 0x1002014};
    // Four characters give eight events, with the press at the even index and the release after
    // it.
    ASSERT_EQ(s.frames.at(0).size(), 2 * want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(s.frames[0][2 * i].keysym, want[i]);
        EXPECT_TRUE(s.frames[0][2 * i].down);
        EXPECT_FALSE(s.frames[0][2 * i + 1].down);
    }
}

TEST(GuiScript, MidiCommandsBecomeMessages) {
    const Script s = parsed("cc 16 74 127; note 2 60 0; pb 1 8192; play");
    EXPECT_TRUE(s.needs_audio);
    ASSERT_EQ(s.frames.size(), 4u);
    EXPECT_EQ(s.frames[0][0].kind, Kind::Midi);
    // Channels are written from 1 but sent from 0, so channel 16 gives 0xB0 + 15 = 0xBF.
    EXPECT_EQ(s.frames[0][0].midi, (std::array<std::uint8_t, 3>{0xBF, 74, 127}));
    EXPECT_EQ(s.frames[1][0].kind, Kind::Note);
    // A note step holds the zero-based channel, key and velocity rather than a status byte, so
    // channel 2 is stored as 1.
    EXPECT_EQ(s.frames[1][0].midi, (std::array<std::uint8_t, 3>{1, 60, 0}));
    // The 14-bit bend is split into 7-bit halves, low one first: 8192 = 64 * 128 + 0 gives 0, 64.
    EXPECT_EQ(s.frames[2][0].midi, (std::array<std::uint8_t, 3>{0xE0, 0, 64}));
    EXPECT_EQ(s.frames[3][0].kind, Kind::Play);
}

TEST(GuiScript, RefusesWhatItCannotPlay) {
    // The numeric cases sit just outside their ranges: channel 0, controller 128 and bend 16384,
    // one past the 14-bit maximum of 16383. The byte 0xff can't occur in UTF-8.
    for (const std::string_view text :
         {"drag 1 2 3", "drag 1 2 3 4 0", "key hyper+a", "key NoSuchKey", "cc 0 1 1", "cc 1 128 1",
          "note 1 60", "pb 1 16384", "wait -1", "move 1", "click 1 2 3", "frobnicate", "play now", "png",
          "type a\xff", "print", "print two words"}) {
        SCOPED_TRACE(text);
        const auto s = script_parse(text);
        // The error may be read only from a failed parse, so an accepted script ends the test
        // here.
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find("script:"), std::string::npos) << s.error();
    }
}

}  // namespace
