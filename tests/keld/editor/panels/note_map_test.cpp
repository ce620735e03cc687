#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "keld/editor/panels/note_map_edit.h"
#include "keld/editor/panels/note_map_panel.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

TEST(NoteMapEdit, ClicksAndPitchClasses) {
    struct Click {
        std::uint8_t from;
        bool secondary;
        std::uint8_t to;
    };
    const std::array clicks{Click{NOTE_SNAP, false, NOTE_OFF},    Click{NOTE_OFF, false, NOTE_BYPASS},
                            Click{NOTE_BYPASS, false, NOTE_SNAP}, Click{NOTE_SNAP, true, NOTE_BYPASS},
                            Click{NOTE_OFF, true, NOTE_BYPASS},   Click{NOTE_BYPASS, true, NOTE_SNAP}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(fmt::format("{} secondary {}", c.from, c.secondary));
        EXPECT_EQ(note_map_after_click(c.from, c.secondary), c.to);
    }
    EXPECT_EQ(note_map_without_bypass({0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 2}),
              (NoteMap{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    struct Pitch {
        float note;
        std::optional<std::uint8_t> pc;
    };
    const std::array pitches{Pitch{64.4f, 4}, Pitch{64.6f, 5}, Pitch{-0.6f, 11}, Pitch{127.0f, 7},
                             Pitch{std::numeric_limits<float>::quiet_NaN(), std::nullopt}};
    for (const auto& p : pitches) {
        SCOPED_TRACE(p.note);
        EXPECT_EQ(pitch_class_of(p.note), p.pc);
    }
}

class NoteMapPanel : public UiFixture, public ::testing::Test {
  protected:
    NoteMapPanel() {
        set_plain("key", 0);
        set_plain("scale", 1);  // Major
        name("Air");
        frame(-1, -1, false, body_);
    }
    void set_plain(const char* id, float plain) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(plain)));
    }
    float plain(std::string_view id) const { return param(id).param->plain_value(); }
    void name(const char* text) { *state_->params->fields.preset_name.write() = text; }
    std::string name() const { return *state_->params->fields.preset_name.read(); }
    std::array<float, 12> notes() const {
        std::array<float, 12> out{};
        for (std::size_t i = 0; i < 12; ++i) out[i] = plain(fmt::format("n_{}", i + 1));
        return out;
    }
    // Offsets from the panel's corner.
    void click_at(float dx, float dy) { click(at_.x + dx, at_.y + dy, body_); }
    void right_click_at(float dx, float dy) {
        ImGui::GetIO().MouseDown[1] = true;
        frame(at_.x + dx, at_.y + dy, false, body_);
        ImGui::GetIO().MouseDown[1] = false;
        frame(at_.x + dx, at_.y + dy, false, body_);
    }

    ImVec2 at_{};
    std::function<void()> body_ = [this] {
        ++state_->frame_count;  // one undo step per frame at most
        at_ = ImGui::GetCursorScreenPos();
        note_map_panel(ui_, *setter_, *state_);
    };
};

constexpr float F_SHARP_X = 450, BLACK_Y = 40, C_X = 240, WHITE_Y = 100, BUTTON_X = 720;

TEST_F(NoteMapPanel, KeyClickTurnsTheScaleIntoTheCustomMap) {
    EXPECT_EQ(editor_note_map(*state_), (NoteMap{0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}));
    const std::size_t steps = state_->history.steps.size();
    click_at(F_SHARP_X, BLACK_Y);
    EXPECT_EQ(notes(), (std::array<float, 12>{0, 1, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0}));
    EXPECT_EQ(plain("scale"), 10.0f);
    EXPECT_EQ(name(), "Air*");
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    frame(at_.x + F_SHARP_X, at_.y + BLACK_Y, false, body_);
    EXPECT_EQ(state_->hint,
              "F#: Bypass \u00b7 click = cycle Snap > Off > Bypass \u00b7 right-click = Bypass");

    right_click_at(F_SHARP_X, BLACK_Y);  // bypass back to snap
    EXPECT_EQ(plain("n_7"), 0.0f);
    click_at(C_X, WHITE_Y);
    EXPECT_EQ(plain("n_1"), 1.0f);
    EXPECT_EQ(name(), "Air*");  // never a second mark
}

TEST_F(NoteMapPanel, BlackKeyOverAWhiteKeyTakesThePointer) {
    // F# lies over the right edge of F.
    click_at(435, BLACK_Y);
    EXPECT_EQ(plain("n_7"), 2.0f);
    EXPECT_EQ(plain("n_6"), 0.0f);
}

TEST_F(NoteMapPanel, Buttons) {
    click_at(BUTTON_X, 96);  // CLEAR BYPASS with nothing bypassed still writes the map
    EXPECT_EQ(notes(), (std::array<float, 12>{0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(plain("scale"), 10.0f);
    EXPECT_EQ(name(), "Air*");

    name("Air");
    const std::size_t steps = state_->history.steps.size();
    click_at(BUTTON_X, 62);  // BACK TO KEY + SCALE
    EXPECT_EQ(plain("scale"), 2.0f);
    EXPECT_EQ(name(), "Air");
    EXPECT_EQ(plain("n_2"), 1.0f);  // the custom map stays stored
    EXPECT_GT(state_->history.steps.size(), steps);
    click_at(BUTTON_X, 62);  // off the custom scale it does nothing
    EXPECT_EQ(plain("scale"), 2.0f);

    set_plain("scale", 0);  // chromatic as key + scale
    click_at(BUTTON_X, 28);
    EXPECT_EQ(notes(), (std::array<float, 12>{}));
    EXPECT_EQ(plain("scale"), 10.0f);
}

}  // namespace
}  // namespace keld::test_editor
