#include "keld/editor/visuals/mixer_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "controls_fixture.h"
#include "keld/editor/core/chain_order_edit.h"
#include "keld/editor/visuals/mixer_model.h"
#include "keld/presets/user_settings.h"

namespace keld {
namespace {

constexpr ControlRect PAGE{0, 0, 1240, 954};
constexpr std::size_t STRIPS = TAB_COUNT + 2;

class MixerPage : public test_editor::ControlsFixture, public ::testing::Test {
  protected:
    MixerPage() { state_->mixer_open = true; }
    void page(const test_editor::Input& in) {
        frame(in, [&] { mixer_page(ui_, *setter_, *state_, PAGE); });
    }
    // Hover, press, release, and a still frame after.
    void click(float x, float y, bool ctrl = false) {
        page({.x = x, .y = y, .ctrl = ctrl});
        page({.x = x, .y = y, .down = true, .ctrl = ctrl});
        page({.x = x, .y = y, .ctrl = ctrl});
        page({.x = x, .y = y});
    }
    // The strip of `tab` in the current display order.
    [[nodiscard]] ControlRect strip(std::uint8_t tab) const {
        const auto order = tab_display_order(*state_);
        const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), tab) - order.begin());
        return mixer_strip_rect(PAGE, at + 1, STRIPS);
    }
    [[nodiscard]] std::uint64_t solo() const { return state_->shared->solo_mask.load(); }
    // A name dragged from `tab`'s name to x, then released there.
    void drag_name(std::uint8_t tab, float to_x) {
        const ControlRect s = strip(tab);
        const float y = s.y0 + 12;
        page({.x = s.cx(), .y = y});
        page({.x = s.cx(), .y = y, .down = true});
        for (int step = 1; step <= 8; ++step)
            page({.x = s.cx() + (to_x - s.cx()) * static_cast<float>(step) / 8, .y = y, .down = true});
        page({.x = to_x, .y = y});
        page({.x = to_x, .y = y});
    }
};

TEST_F(MixerPage, TellsTheAudioSideItShowsAndCloses) {
    page({});
    EXPECT_EQ(state_->shared->take->visual_selector.load(), 9);
    click(PAGE.x1 - 50, PAGE.y0 + 24);
    EXPECT_FALSE(state_->mixer_open);
}

TEST_F(MixerPage, SoloOneAddWithCtrlClearAndUnsolo) {
    const float y = strip_rows(strip(0)).solo.cy();
    click(strip(0).cx(), y);
    EXPECT_EQ(solo(), tab_solo_bit(0));
    click(strip(0).cx(), y);
    EXPECT_EQ(solo(), 0u);
    click(strip(0).cx(), y);
    click(strip(5).cx(), y, true);
    EXPECT_EQ(solo(), tab_solo_bit(0) | tab_solo_bit(5));
    // UNSOLO in the OUTPUT strip clears everything; with nothing soloed it is not there.
    const ControlRect out = mixer_strip_rect(PAGE, STRIPS - 1, STRIPS);
    click(out.cx(), y);
    EXPECT_EQ(solo(), 0u);
    click(out.cx(), y);
    EXPECT_EQ(solo(), 0u);
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(MixerPage, HarmonyNameOpensItsTabButNeverDrags) {
    const auto before = tab_display_order(*state_);
    drag_name(HARMONY_TAB, strip(1).cx());
    EXPECT_FALSE(state_->section_drag);
    EXPECT_EQ(tab_display_order(*state_), before);
    EXPECT_TRUE(state_->mixer_open);
    click(strip(HARMONY_TAB).cx(), strip(HARMONY_TAB).y0 + 12);
    EXPECT_EQ(state_->selected_tab, HARMONY_TAB);
    EXPECT_FALSE(state_->mixer_open);
}

TEST_F(MixerPage, DraggingANameMovesItsSectionInTheChain) {
    const ControlRect tune = strip(3);
    page({.x = tune.cx(), .y = tune.y0 + 12});
    page({.x = tune.cx(), .y = tune.y0 + 12, .down = true});
    page({.x = tune.cx() + 30, .y = tune.y0 + 12, .down = true});
    EXPECT_EQ(state_->section_drag, 3);  // TUNE carries HARMONY: "TUNE + HARMONY"
    page({.x = tune.cx() + 30, .y = 900});
    page({.x = tune.cx() + 30, .y = 900});
    EXPECT_FALSE(state_->section_drag);

    // EQ dropped just right of DYNAMICS' middle.
    drag_name(1, strip(2).cx() + strip(2).width() * 0.4f);
    const auto order = tab_display_order(*state_);
    const auto at = [&](std::uint8_t tab) {
        return std::find(order.begin(), order.end(), tab) - order.begin();
    };
    EXPECT_GT(at(1), at(2));
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(MixerPage, AViewButtonStoresTheOutputView) {
    // SPECTRUM is the rightmost button of the card's top row.
    const ControlRect card = mixer_card_rect(PAGE);
    click(card.x1 - 20, card.y0 + 11);
    EXPECT_EQ(state_->out_view, 4);
    const auto stored = settings_get("out_view");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, 4);
    // The still frame after the release drew the first column; each later frame (1/60 s) adds one.
    EXPECT_EQ(state_->spectrogram.size(), 1u);
    page({});
    EXPECT_EQ(state_->spectrogram.size(), 2u);
}

}  // namespace
}  // namespace keld
