#include "keld/editor/toolkit/learnable.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include <fmt/format.h>

#include "controls_fixture.h"
#include "keld/editor/core/page_key.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld::test_editor {
namespace {

constexpr ControlRect BUTTON{100, 100, 180, 130};
constexpr Input OVER{.x = 140, .y = 115};

class Learnable : public ControlsFixture, public ::testing::Test {
  protected:
    // One editor frame as the main frame runs it: poll first, the button, then the flush.
    void button_frame(const Input& input, std::string_view caption, std::uint64_t page_key = 0) {
        frame(input, [&] {
            poll_midi_activity(ui_, *state_);
            set_page_key(ui_, page_key);
            const ControlResponse r = button_at(ui_, BUTTON, caption, false, {});
            clicked_ = r.clicked;
            id_ = r.id;
            flush_learnable_buttons(ui_, *state_);
        });
        ++state_->frame_count;
    }
    // Hover, press the secondary button (the frame it counts in), release. Returns the frame
    // number of the press.
    std::uint64_t right_click(std::string_view caption) {
        button_frame(OVER, caption);
        const std::uint64_t pressed = state_->frame_count;
        ImGui::GetIO().MouseDown[1] = true;
        button_frame(OVER, caption);
        ImGui::GetIO().MouseDown[1] = false;
        button_frame(OVER, caption);
        return pressed;
    }
    [[nodiscard]] std::uint32_t learn_id(std::uint64_t page_key = 0) const {
        return button_learn_id(page_key, id_);
    }

    bool clicked_ = false;
    ImGuiID id_ = 0;
};

TEST(ButtonLearnId, MixesThePageKeyAndWrapsAt32Bits) {
    struct Case {
        std::uint64_t key;
        std::uint32_t widget, want;
    };
    constexpr std::array cases{
        Case{0, 0x00000000, 0x1000000},
        Case{0, 0xffffffff, 0x17fffff},
        Case{1, 0x00000000, 0x14a7c15},  // 4881429 fits the mask
        Case{2, 0x00000000, 0x114f82a},  // 9762858 loses its bit 23
        Case{1, 0x004a7c15, 0x1000000},  // the xor cancels
        Case{std::uint64_t{1} << 32 | 1, 0, 0x14a7c15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("key {:#x} widget {:#x}", c.key, c.widget));
        EXPECT_EQ(button_learn_id(c.key, c.widget), c.want);
    }
}

TEST_F(Learnable, RightClickBecomesTheLearnRequestUnlessWithdrawn) {
    const std::uint64_t pressed = right_click("  TAP  ");
    ASSERT_TRUE(state_->learn_request.has_value());
    EXPECT_EQ(*state_->learn_request, (LearnRequest{"TAP", OVER.x, OVER.y, pressed, learn_id()}));
    EXPECT_EQ(state_->learnable_controls.at(learn_id()), "TAP (button)");

    // A control that keeps its right-click for a menu withdraws the candidate.
    state_->learn_request.reset();
    ImGui::GetIO().MouseDown[1] = true;
    frame(OVER, [&] {
        poll_midi_activity(ui_, *state_);
        (void)button_at(ui_, BUTTON, "TAP", false, {});
        clear_learn_candidate(ui_);
        flush_learnable_buttons(ui_, *state_);
    });
    ImGui::GetIO().MouseDown[1] = false;
    EXPECT_FALSE(state_->learn_request.has_value());
}

TEST_F(Learnable, RightClickGivesWayToTheMidiMapButtonAndToAParameterMenu) {
    right_click("MIDI MAP");
    EXPECT_FALSE(state_->learn_request.has_value());

    // A knob's menu asked for in the same frame keeps the right-click.
    state_->context_menu_request = ContextMenuRequest{.frame = state_->frame_count + 1};
    right_click("TAP");
    EXPECT_FALSE(state_->learn_request.has_value());
    // One from an earlier frame does not.
    right_click("TAP");
    EXPECT_TRUE(state_->learn_request.has_value());
}

TEST_F(Learnable, BlankCaptionIsCalledButton) {
    state_->midi_map_on = true;
    right_click("   ");
    ASSERT_TRUE(state_->learn_request.has_value());
    EXPECT_EQ(state_->learn_request->name, "Button");
    // The candidate's "Button (button)" is replaced by the listed button's plain "Button".
    EXPECT_EQ(state_->learnable_controls.at(learn_id()), "Button");
}

TEST_F(Learnable, MidiMapListsButtonsNotLyingOverAParameterControl) {
    state_->midi_map_on = true;
    button_frame(OVER, "TAP");
    EXPECT_EQ(state_->midi_map_targets,
              (std::vector<MidiMapTarget>{{BUTTON.x0, BUTTON.y0, BUTTON.x1, BUTTON.y1, learn_id()}}));
    EXPECT_EQ(state_->learnable_controls.at(learn_id()), "TAP (button)");

    // Over a knob: neither listed nor named.
    state_->learnable_controls.clear();
    state_->midi_map_targets = {{90, 90, 200, 200, 17}};
    button_frame(OVER, "TAP");
    EXPECT_EQ(state_->midi_map_targets.size(), 1u);
    EXPECT_TRUE(state_->learnable_controls.empty());

    // A full list takes no more, but the name is still stored.
    state_->midi_map_targets.assign(MIDI_MAP_TARGETS_MAX, MidiMapTarget{0, 0, 1, 1, 3});
    button_frame(OVER, "TAP");
    EXPECT_EQ(state_->midi_map_targets.size(), MIDI_MAP_TARGETS_MAX);
    EXPECT_EQ(state_->learnable_controls.at(learn_id()), "TAP (button)");

    // Without MIDI MAP nothing is collected.
    state_->midi_map_on = false;
    state_->midi_map_targets.clear();
    button_frame(OVER, "TAP");
    EXPECT_TRUE(state_->midi_map_targets.empty());
}

TEST_F(Learnable, BoundMidiPressesTheButtonOnItsPageOnly) {
    button_frame({}, "TAP", 7);  // takes the counters; nothing fires on the first frame
    const std::uint32_t id = learn_id(7);
    SharedState& shared = *state_->shared;
    shared.midi_links.target[64].store(static_cast<std::int32_t>(id));
    shared.midi_links.fired[64].fetch_add(1);
    button_frame({}, "TAP", 7);
    EXPECT_TRUE(clicked_);
    button_frame({}, "TAP", 7);  // counted once
    EXPECT_FALSE(clicked_);

    // The same button on another page has another id.
    shared.midi_links.fired[64].fetch_add(1);
    button_frame({}, "TAP", 8);
    EXPECT_FALSE(clicked_);
    // A slot bound to a parameter fires no button.
    shared.midi_links.target[64].store(12);
    shared.midi_links.fired[64].fetch_add(1);
    button_frame({}, "TAP", 7);
    EXPECT_FALSE(clicked_);
}

TEST_F(Learnable, RegisteredButtonTakesThePointerOrZeros) {
    frame(OVER, [&] {
        set_page_key(ui_, 3);
        register_learnable_button(ui_, *state_, 0x1234, "EQ tab");
    });
    const std::uint32_t id = button_learn_id(3, 0x1234);
    EXPECT_EQ(state_->learn_request, (LearnRequest{"EQ tab", OVER.x, OVER.y, state_->frame_count, id}));
    EXPECT_EQ(state_->learnable_controls.at(id), "EQ tab (button)");

    constexpr float outside = -std::numeric_limits<float>::max();
    frame({.x = outside, .y = outside}, [&] { register_learnable_button(ui_, *state_, 0x1234, ""); });
    EXPECT_EQ(state_->learn_request, (LearnRequest{"", 0, 0, state_->frame_count, id}));
    EXPECT_EQ(state_->learnable_controls.at(id), " (button)");
}

}  // namespace
}  // namespace keld::test_editor
