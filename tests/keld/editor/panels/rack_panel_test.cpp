#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "keld/editor/core/rack_actions.h"
#include "keld/editor/panels/rack_panel.h"
#include "keld/editor/panels/rack_picker.h"
#include "keld/editor/toolkit/learnable.h"
#include "panel_areas.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

constexpr float CARD_W = (TAB_BODY.x1 - TAB_BODY.x0 - 20) / 3;  // 393.33
constexpr float CARD_V = TAB_BODY.y0 + 28;

float card_x(std::size_t index_on_page) {
    return TAB_BODY.x0 + (CARD_W + 10) * static_cast<float>(index_on_page);
}

class RackPanel : public UiFixture, public ::testing::Test {
  protected:
    // The kinds of slots 1 to 6, and a mix per slot that tells them apart.
    void fill(const std::array<int, 6>& kinds) {
        for (std::size_t s = 0; s < 6; ++s) {
            set(rack_slot_id("rkk", s), static_cast<float>(kinds[s]) / 32.0f);
            set(rack_slot_id("rkm", s), 0.1f * static_cast<float>(s + 1));
        }
    }
    std::array<int, 6> kinds() const {
        std::array<int, 6> k{};
        for (std::size_t s = 0; s < 6; ++s) k[s] = static_cast<int>(rack_slot_kind(*state_, s));
        return k;
    }
    float plain(const std::string& id) const { return param(id).param->unmodulated_plain(); }
    void panel(float x, float y, bool down) {
        state_->hint.clear();
        ++state_->frame_count;
        frame(x, y, down, [&] { rack_panel(ui_, *setter_, *state_, TAB_BODY); });
    }
    void click_at(float x, float y) {
        panel(x, y, true);
        panel(x, y, false);
    }
    // Presses the drag handle of the card at `index_on_page`, moves through `path` and lets go at
    // its last point.
    void drag_slot(std::size_t index_on_page, const std::vector<ImVec2>& path) {
        const float hx = card_x(index_on_page) + 15, hy = CARD_V + 20;
        panel(hx, hy, true);
        panel(hx + 20, hy + 20, true);
        for (const ImVec2& p : path) panel(p.x, p.y, true);
        panel(path.back().x, path.back().y, false);
        panel(path.back().x, path.back().y, false);
    }
    std::string last_log() const { return state_->assist_log.back().text; }
    // The captions of the learnable buttons one frame draws.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        ++state_->frame_count;
        frame(-100, -100, false, [&] {
            midi_learn_record(ui_).collecting = true;
            rack_panel(ui_, *setter_, *state_, TAB_BODY);
            MidiLearnRecord& record = midi_learn_record(ui_);
            for (const LearnableButton& b : record.buttons) out.push_back(b.caption);
            record.buttons.clear();
            record.collecting = false;
        });
        return out;
    }
};

TEST_F(RackPanel, MovesCarryTheTenValuesAndSwapsTradeNeighbours) {
    struct Case {
        std::string_view name;
        std::size_t to, from;
        bool swap;
        std::array<int, 6> want;
        std::string_view log;
    };
    const std::array cases{
        Case{"slot 1 onto slot 3", 2, 0, false, {2, 3, 1, 4, 5, 6}, "Moved rack slot 1 to slot 3."},
        Case{"slot 3 onto slot 1", 0, 2, false, {3, 1, 2, 4, 5, 6}, "Moved rack slot 3 to slot 1."},
        Case{"slot 3's right arrow", 2, 3, true, {1, 2, 4, 3, 5, 6}, ""},
    };
    float marker = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({1, 2, 3, 4, 5, 6});
        set("rkg_6", marker += 0.1f);  // each case starts from a sound the undo history has not seen
        const float mix_from = plain(rack_slot_id("rkm", c.from));
        const std::size_t steps = state_->history.steps.size();
        const std::size_t lines = state_->assist_log.size();
        ++state_->frame_count;
        if (c.swap)
            swap_rack_slots(*setter_, *state_, c.to, c.from);
        else
            move_rack_slot(*setter_, *state_, c.to, c.from);
        EXPECT_EQ(kinds(), c.want);
        EXPECT_FLOAT_EQ(plain(rack_slot_id("rkm", c.to)), mix_from) << "the mix travels with the effect";
        EXPECT_EQ(state_->history.steps.size(), steps + 1);
        if (c.log.empty()) {
            EXPECT_EQ(state_->assist_log.size(), lines);
        } else {
            EXPECT_EQ(last_log(), c.log);
        }
    }
}

TEST_F(RackPanel, DraggingANumberOntoAnotherCardMovesTheSlotAndItsOwnCardIgnoresIt) {
    fill({1, 2, 3, 4, 5, 6});
    drag_slot(0, {{card_x(2) + 100, CARD_V + 150}});
    EXPECT_EQ(kinds(), (std::array{2, 3, 1, 4, 5, 6}));
    EXPECT_FALSE(state_->rack_dragging);

    fill({1, 2, 3, 4, 5, 6});
    const std::size_t lines = state_->assist_log.size();
    drag_slot(1, {{card_x(1) + 100, CARD_V + 150}});
    EXPECT_EQ(kinds(), (std::array{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(state_->assist_log.size(), lines);
}

TEST_F(RackPanel, ADragOverThePageRowReachesTheOtherPage) {
    fill({1, 2, 3, 4, 5, 6});
    // Slot 2 up to the page row at x0 + 200: slots 4-6 show; dropped on slot 5's card.
    drag_slot(1, {{TAB_BODY.x0 + 200, TAB_BODY.y0 + 10},
                  {TAB_BODY.x0 + 200, TAB_BODY.y0 + 10},
                  {card_x(1) + 100, CARD_V + 150}});
    EXPECT_EQ(state_->rack_page, 1);
    EXPECT_EQ(kinds(), (std::array{1, 3, 4, 5, 2, 6}));
    EXPECT_EQ(last_log(), "Moved rack slot 2 to slot 5.");
}

TEST_F(RackPanel, MoveArrowsSwapNeighboursAndTheEndSlotsLackTheirOuterArrow) {
    // The move arrows stand after the effect picker: the first at Z + w - 76, the second 29 after.
    const float first = CARD_W - 76 + 13, second = CARD_W - 47 + 13, y = CARD_V + 31;
    fill({1, 2, 3, 4, 5, 6});
    click_at(card_x(0) + first, y);  // slot 1: its first arrow is ▶
    EXPECT_EQ(kinds(), (std::array{2, 1, 3, 4, 5, 6}));
    fill({1, 2, 3, 4, 5, 6});
    click_at(card_x(2) + second, y);  // slot 3's ▶ crosses to the other page
    EXPECT_EQ(kinds(), (std::array{1, 2, 4, 3, 5, 6}));
    state_->rack_page = 1;
    fill({1, 2, 3, 4, 5, 6});
    click_at(card_x(2) + second, y);  // slot 6 has no ▶
    EXPECT_EQ(kinds(), (std::array{1, 2, 3, 4, 5, 6}));
    click_at(card_x(2) + first, y);  // its ◀
    EXPECT_EQ(kinds(), (std::array{1, 2, 3, 4, 6, 5}));
}

TEST_F(RackPanel, StepperWithoutAMatchAppliesTheLastOrTheFirstPreset) {
    const auto flangers = rack_effect_presets(1);
    EXPECT_EQ(rack_step_preset(std::nullopt, 25, -1), 24u);
    EXPECT_EQ(rack_step_preset(std::nullopt, 25, 1), 0u);
    EXPECT_EQ(rack_step_preset(0, 25, -1), 24u);
    EXPECT_EQ(rack_step_preset(24, 25, 1), 0u);
    EXPECT_EQ(rack_step_preset(3, 25, 1), 4u);

    set("rkk_1", 1.0f / 32);  // Flanger at its defaults: no preset
    ASSERT_EQ(rack_slot_preset(*state_, 0), std::nullopt);
    click_at(card_x(0) + 44, CARD_V + 50);  // "<"
    EXPECT_NEAR(plain("rka_1"), flangers[24]->values[0], 1e-5f);
    EXPECT_EQ(rack_slot_preset(*state_, 0), 24u);

    set("rka_1", 0.5f);
    click_at(card_x(0) + 57 + 170 + 3 + 10, CARD_V + 50);  // ">"
    EXPECT_EQ(rack_slot_preset(*state_, 0), 0u);
    EXPECT_EQ(last_log(), fmt::format("Rack slot 1: Flanger \u00b7 \"{}\" ({})", flangers[0]->name,
                                      flangers[0]->description));

    // A mix 0.6 away from the preset's matches nothing, whatever A to F say.
    set("rkm_1", static_cast<float>(param("rkm_1").param->plain_to_normalized(flangers[0]->mix + 0.61f)));
    EXPECT_EQ(rack_slot_preset(*state_, 0), std::nullopt);
}

TEST_F(RackPanel, ApplyingAPresetSetsTheSlotThroughEachMappingAndSwitchesItOn) {
    const RackPreset* jet = nullptr;
    for (const RackPreset* p : rack_effect_presets(1))
        if (p->name == "Jet Sweep") jet = p;
    ASSERT_NE(jet, nullptr);
    set("rkg_2", 0.3f);
    apply_rack_preset(*setter_, *state_, 2, 1, *jet);
    EXPECT_EQ(rack_slot_kind(*state_, 1), 1u);
    EXPECT_NEAR(plain("rka_2"), 0.1901f, 1e-6f);
    EXPECT_NEAR(plain("rkc_2"), 0.8684f, 1e-6f);
    EXPECT_NEAR(plain("rkm_2"), 50.0f, 1e-4f);
    EXPECT_EQ(plain("rko_2"), 1.0f);
    EXPECT_EQ(plain("rk_on"), 1.0f);
    EXPECT_FLOAT_EQ(param("rkg_2").param->unmodulated_normalized(), 0.3f) << "the delay stays";
    EXPECT_EQ(
        last_log(),
        "Rack slot 2: Flanger \u00b7 \"Jet Sweep\" (Classic slow jet-plane sweep across the whole vocal)");
}

TEST_F(RackPanel, InitAndNone) {
    set("rk_on", 0.0f);
    set("rko_3", 0.0f);
    set("rka_3", 0.9f);
    init_rack_slot(*setter_, *state_, 2, 28);
    EXPECT_EQ(rack_slot_kind(*state_, 2), 28u);
    EXPECT_FLOAT_EQ(plain("rka_3"), 0.5f);
    EXPECT_EQ(plain("rko_3"), 1.0f);
    EXPECT_EQ(plain("rk_on"), 1.0f);
    EXPECT_EQ(last_log(), "Rack slot 3: Phaser at its defaults.");
    set("rko_3", 0.0f);
    ++state_->frame_count;
    init_rack_slot(*setter_, *state_, 2, 0);
    EXPECT_EQ(rack_slot_kind(*state_, 2), 0u);
    EXPECT_EQ(plain("rko_3"), 0.0f) << "NONE leaves the on switch";
    EXPECT_EQ(last_log(), "Rack slot 3: emptied.");
}

TEST_F(RackPanel, ThirdControlsByEffect) {
    // The row's third place: Flanger's Feedback knob, nothing for the Reverser, HOLD for Stutter.
    const float row_w = CARD_W - 16 - 76, spacing = (row_w - 201.72f) / 3;
    const float third_x = card_x(0) + 8 + 2 * (82 * 0.82f + spacing) + 30, knob_y = CARD_V + 66 + 30;
    // Two frames each: Dear ImGui finds the hovered area from the frame before.
    set("rkk_1", 1.0f / 32);
    panel(third_x, knob_y, false);
    panel(third_x, knob_y, false);
    EXPECT_NE(state_->hint.find("Feedback"), std::string::npos) << "Flanger's Feedback knob";
    set("rkk_1", 7.0f / 32);
    panel(third_x, knob_y, false);
    panel(third_x, knob_y, false);
    EXPECT_TRUE(state_->hint.empty()) << "the Reverser has no third knob";

    set("rkk_1", 23.0f / 32);
    const std::size_t steps = state_->history.steps.size();
    click_at(third_x, CARD_V + 66 + 30);
    EXPECT_EQ(plain("rkc_1"), 1.0f) << "HOLD";
    EXPECT_EQ(state_->history.steps.size(), steps) << "no undo step";
    EXPECT_NE(state_->hint.find("Stutter: click HOLD"), std::string::npos);
    click_at(third_x, CARD_V + 66 + 30);
    EXPECT_EQ(plain("rkc_1"), 0.0f) << "RELEASE";
    set("rkk_1", 8.0f / 32);
    click_at(third_x, CARD_V + 66 + 30);
    EXPECT_EQ(plain("rkc_1"), 1.0f) << "STOP";
}

TEST_F(RackPanel, ANewEffectResetsDToFOnlyAndLeavesTheSlotOff) {
    set("rko_1", 0.0f);
    set("rka_1", 0.8f);
    set("rkd_1", 0.9f);
    set("rkf_1", 0.1f);
    click_at(card_x(0) + 59 + 13, CARD_V + 4 + 13);  // the effect picker's ◀: Empty -> Vinyl & Tape Age
    EXPECT_EQ(rack_slot_kind(*state_, 0), 32u);
    EXPECT_FLOAT_EQ(plain("rkd_1"), 0.5f);
    EXPECT_FLOAT_EQ(plain("rkf_1"), 0.5f);
    EXPECT_FLOAT_EQ(plain("rka_1"), 0.8f);
    EXPECT_EQ(plain("rko_1"), 0.0f);
}

TEST_F(RackPanel, PickerMarksTheSlotsEffectAndAppliesAPickedPreset) {
    set("rkk_1", 12.0f / 32);                // Ladder Filter
    click_at(card_x(0) + 100, CARD_V + 50);  // the name field opens the picker
    ASSERT_TRUE(state_->rack_picker_open);
    EXPECT_EQ(state_->rack_picker_slot, 0);
    auto c = captions();
    EXPECT_NE(std::find(c.begin(), c.end(), "Ladder Filter  \u2022"), c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "INIT  (Ladder Filter defaults)"), c.end());

    // The popup in a 1240 x 954 window: 680 x 520 at (280, 80); in a 600 high one 480 high.
    const ControlRect popup = rack_picker_rect({0, 0, 1240, 954});
    EXPECT_EQ(popup, (ControlRect{280, 80, 960, 600}));
    EXPECT_EQ(rack_picker_rect({0, 0, 1240, 600}).height(), 480.0f);
    // Bitcrush, row 6 of the list, is browsed; the slot keeps its effect.
    click_at(popup.x0 + 10 + 60, popup.y0 + 34 + 22 * 5 + 9);
    c = captions();
    EXPECT_NE(std::find(c.begin(), c.end(), "INIT  (Bitcrush defaults)"), c.end());
    ASSERT_TRUE(state_->rack_picker_open);
    EXPECT_EQ(rack_slot_kind(*state_, 0), 12u);

    // The first preset cell applies Bitcrush's first preset and closes the picker.
    click_at(popup.x0 + 172 + 40, popup.y0 + 86 + 11);
    EXPECT_FALSE(state_->rack_picker_open);
    EXPECT_EQ(rack_slot_kind(*state_, 0), 6u);
    EXPECT_EQ(rack_slot_preset(*state_, 0), 0u);

    // A press outside the popup closes it; the opening click does not.
    click_at(card_x(0) + 100, CARD_V + 50);
    EXPECT_TRUE(state_->rack_picker_open);
    click_at(popup.x0 - 20, popup.y1 - 20);
    EXPECT_FALSE(state_->rack_picker_open);
}

TEST(RackTexts, PageRowDetailLineAndPresetHover) {
    EXPECT_EQ(rack_effect_detail(1), "Flanger  \u00b7  Rate / Depth / Feedback / Stereo / Manual / Tone");
    EXPECT_EQ(rack_effect_detail(7), "Reverser  \u00b7  Length / Smooth / Tone / Width / Feedback");
    const auto stutters = rack_effect_presets(23);
    const auto it = std::find_if(stutters.begin(), stutters.end(),
                                 [](const RackPreset* p) { return p->name == "1/16 Stutter"; });
    ASSERT_NE(it, stutters.end());
    EXPECT_EQ(rack_preset_hover(23, **it),
              "1/16 Stutter: Hold to repeat 1/16s  (Length 1/16 \u00b7 Decay 20% \u00b7 mix 100%)");
    EXPECT_EQ(rack_browsed_kind(std::nullopt, 0, true), 1u);
    EXPECT_EQ(rack_browsed_kind(27, 28, true), 28u) << "opening starts on the slot's effect";
    EXPECT_EQ(rack_browsed_kind(27, 28, false), 27u);
    EXPECT_EQ(rack_browsed_kind(27, 0, true), 27u) << "an empty slot keeps the last browsed";
    EXPECT_EQ(rack_browsed_kind(99, 0, false), 32u);
}

TEST_F(RackPanel, PageRowTexts) {
    fill({1, 0, 3, 0, 21, 0});
    EXPECT_EQ(rack_used_slots(*state_, 0), "Show rack slots 1-3 (used: 1 - 3)");
    EXPECT_EQ(rack_other_page_slots(*state_, 0), "4: empty   \u00b7   5: Gain   \u00b7   6: empty");
    EXPECT_EQ(rack_other_page_slots(*state_, 1), "1: Flanger   \u00b7   2: empty   \u00b7   3: Freq Shifter");
}

}  // namespace
}  // namespace keld::test_editor
