#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include <imgui_internal.h>

#include "keld/editor/frame/copy_view_swap.h"
#include "keld/editor/panels/section_knob_rows.h"
#include "keld/editor/panels/section_panel_body.h"
#include "keld/editor/panels/section_panel_frame.h"
#include "keld/editor/presets/section_lock_toggle.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

// The frame over (10, 10)-(1230, 700): the body starts at (24, 56); with a two-letter title SOLO
// sits at x 98, width and pan from 156, A at 274, B at 299 and OS at 328, all from y 24.
class SectionFrame : public UiFixture, public ::testing::Test {
  protected:
    static constexpr ControlRect RECT{10, 10, 1230, 700};
    static constexpr float HEADER_Y = 35;
    static constexpr float KNOB_X = 24 + 41, KNOB_Y = 56 + 36;  // first knob of a body row

    void show(std::uint8_t tab) {
        state_->selected_tab = tab;
        draw(-1, -1, false);
        draw(-1, -1, false);  // rows centre their items from the second frame on
        host_->gestures.clear();
    }
    void draw(float x, float y, bool down) {
        frame(x, y, down, [this] {
            ++state_->frame_count;
            state_->hint.clear();
            section_panel_frame(ui_, *setter_, *state_, RECT);
        });
    }
    void press(float x, float y) {
        draw(x, y, true);
        draw(x, y, false);
        for (int i = 0; i < 30; ++i) draw(-1, -1, false);  // the next press is no double click
    }
    void right_click(float x, float y) {
        ImGui::GetIO().MouseDown[1] = true;
        draw(x, y, false);
        ImGui::GetIO().MouseDown[1] = false;
        draw(x, y, false);
    }
    void drag(float x, float y0, float y1) {
        draw(x, y0, true);
        for (float y = y0; y >= y1; y -= 10) draw(x, y, true);
        draw(x, y1, false);
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    float value(std::string_view id) const { return param(id).param->unmodulated_normalized(); }
    std::uint64_t solo() const { return state_->shared->solo_mask.load(); }

    // The largest vertex alpha of the section body's child areas drawn in the last frame.
    static int body_alpha() {
        int alpha = -1;
        for (ImGuiWindow* w : GImGui->Windows) {
            if (!w->WasActive || (w->Flags & ImGuiWindowFlags_ChildWindow) == 0) continue;
            if (std::string_view(w->Name).find("/body") == std::string_view::npos) continue;
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                alpha = std::max(alpha, static_cast<int>(v.col >> IM_COL32_A_SHIFT & 0xFF));
        }
        return alpha;
    }
};

TEST_F(SectionFrame, DescriptionsTakeTheLiveStep) {
    struct Case {
        std::uint8_t tab;
        ChainOrder order;
        std::string_view text;
    };
    constexpr ChainOrder REVERB_FIRST{9, 0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 10};
    const std::array cases{
        Case{1, DEFAULT_ORDER, "Step 2 \u00b7 12-band corrective EQ (before compression)"},
        Case{11, DEFAULT_ORDER,
             "Step 13 \u00b7 Studio imager \u00b7 multiband width, M/S tone & mono-safe spread"},
        Case{4, DEFAULT_ORDER,
             "Step 4 \u00b7 7 scale-aware harmony voices, each with pan, level, formant, delay & lock"},
        Case{10, REVERB_FIRST,
             "Step 1 \u00b7 up to 3 reverbs blended (Plate, Hall, Church, Spring, 250, Gated...), "
             "with ducking"},
        Case{1, REVERB_FIRST, "Step 3 \u00b7 12-band corrective EQ (before compression)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(section_description(c.tab, c.order), c.text);
    }

    show(1);
    draw(70, HEADER_Y, false);  // over the title
    EXPECT_EQ(state_->hint, "EQ: Step 2 \u00b7 12-band corrective EQ (before compression)");
}

TEST_F(SectionFrame, TheSwitchInTheCornerTurnsTheSectionOff) {
    set("eq_on", 1.0f);
    show(1);
    press(24 + 13, 20 + 13);
    EXPECT_EQ(plain("eq_on"), 0.0f);
}

TEST_F(SectionFrame, SoloAloneOrAddedWithCtrl) {
    show(1);  // EQ
    press(122, HEADER_Y);
    EXPECT_EQ(solo(), 1u << 1);
    press(122, HEADER_Y);  // the only soloed section again: the full chain
    EXPECT_EQ(solo(), 0u);

    press(122, HEADER_Y);
    show(0);  // CLEANUP: seven letters, SOLO at x 168
    ImGui::GetIO().KeyCtrl = true;
    press(192, HEADER_Y);
    EXPECT_EQ(solo(), (1u << 1) | 1u);
    press(192, HEADER_Y);  // ctrl+click on a soloed one removes only it
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_EQ(solo(), 1u << 1);
}

TEST_F(SectionFrame, VersionBStartsAsACopyWithOneUndoStep) {
    show(1);
    const std::size_t steps = state_->history.steps.size();
    press(310, HEADER_Y);
    EXPECT_EQ(state_->assist_log.back().text,
              "EQ B: B starts as a copy of A; change it, then flip between A and B");
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    press(285, HEADER_Y);
    EXPECT_EQ(state_->assist_log.back().text, "EQ A: switched");

    show(13);  // PITCH EDIT: no width, pan or versions where they would start after SOLO (x 210)
    for (float x = 270; x < 400; x += 10) press(x, HEADER_Y);
    EXPECT_FALSE(state_->section_versions.contains("PITCH EDIT"));
    EXPECT_TRUE(host_->gestures.empty());
}

TEST_F(SectionFrame, OversamplingStepsOnToneAndFxOnly) {
    show(6);
    const std::array<float, 5> forward{1, 2, 3, 0, 1};
    for (const float want : forward) {
        press(361, HEADER_Y);
        EXPECT_EQ(plain("os_fx"), want);
    }
    right_click(361, HEADER_Y);
    EXPECT_EQ(plain("os_fx"), 0.0f);
    right_click(361, HEADER_Y);
    EXPECT_EQ(plain("os_fx"), 3.0f);

    const float tone = plain("os_tone");
    {
        const CopyViewSwap copy(*state_, CopyView{3, 0});  // FX 2: a wider title, no OS button
        show(6);
        for (float x = 330; x < 560; x += 20) press(x, HEADER_Y);
    }
    EXPECT_EQ(plain("os_fx"), 3.0f);
    EXPECT_EQ(plain("x2_os_fx"), 0.0f);
    EXPECT_EQ(plain("os_tone"), tone);
}

TEST_F(SectionFrame, AKnobDragInABodyIsOneUndoStep) {
    show(6);
    const float before = value("dist");
    const std::size_t steps = state_->history.steps.size();
    drag(KNOB_X, KNOB_Y, KNOB_Y - 50);
    EXPECT_GT(value("dist"), before + 0.2f);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_EQ(std::ranges::count(host_->gestures, Gesture::Begin, &Gesture::kind), 1);
}

TEST_F(SectionFrame, FxRatesFollowTheTempoFromTheirPill) {
    show(6);
    // The second row starts under the 104-point first row; the ensemble's Rate cell is second.
    press(24 + 86 + 41, 56 + 104 + 4 + 104 + 10);
    EXPECT_EQ(plain("enssync"), 1.0f);
    EXPECT_EQ(plain("chosync"), 0.0f);
}

TEST_F(SectionFrame, AnOffSectionsBodyIsPaintedAt45Percent) {
    for (const std::uint8_t tab : {std::uint8_t{6}, std::uint8_t{0}}) {  // FX; CLEANUP has nested areas
        SCOPED_TRACE(int{tab});
        const std::string on_off{SECTION_TABS[tab].on_off_id};
        set(on_off, 1.0f);
        show(tab);
        EXPECT_EQ(body_alpha(), 255);
        set(on_off, 0.0f);
        show(tab);
        EXPECT_EQ(body_alpha(), 115);  // 255 x 0.45
    }
    // Still usable while off.
    const float before = value("dist");
    show(6);
    drag(KNOB_X, KNOB_Y, KNOB_Y - 50);
    EXPECT_GT(value("dist"), before);
}

TEST_F(SectionFrame, AFrozenCopyIgnoresInputAndSaysSo) {
    state_->params->fields.copy_frozen.write()->push_back({3, 0, ParamSnapshot{}});
    const CopyViewSwap copy(*state_, CopyView{3, 0});
    show(6);
    drag(KNOB_X, KNOB_Y, KNOB_Y - 50);
    press(KNOB_X, KNOB_Y);
    EXPECT_TRUE(host_->gestures.empty());
    const ImGuiWindow* banner = ImGui::FindWindowByName("frozen_banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->WasActive);
}

TEST_F(SectionFrame, SecondTypeWhileBlendIsSilentMovesBlendToHalf) {
    const ParamRef type_b = param("disttype2"), blend = param("distbl");
    set("distbl", 0.0f);
    type_b_changed(*setter_, *state_, type_b, 11, blend, 3);
    EXPECT_FLOAT_EQ(blend.param->unmodulated_plain(), 50.0f);
    EXPECT_EQ(state_->assist_log.back().text,
              "Dist Type B set: blend moved to 50% so you hear both (BLEND knob: 0% = only Type A, 100% = "
              "only Type "
              "B).");
    const std::size_t lines = state_->assist_log.size();
    type_b_changed(*setter_, *state_, type_b, 11, blend, 4);  // BLEND already at 50 %
    set("distbl", 0.0f);
    type_b_changed(*setter_, *state_, type_b, 11, blend, 11);  // no second type
    EXPECT_EQ(state_->assist_log.size(), lines);
    EXPECT_EQ(blend.param->unmodulated_plain(), 0.0f);
}

TEST(FitText, ShrinksToTheWidthButNotBelow6Points5) {
    struct Case {
        float text_width, max_width, want;
    };
    constexpr std::array cases{Case{200, 100, 10}, Case{2000, 10, 6.5f}, Case{80, 100, 20}, Case{200, 4, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text_width);
        EXPECT_FLOAT_EQ(fit_text_font({FontFamily::Proportional, 20}, c.text_width, c.max_width).size,
                        c.want);
    }
}

// EQ's lock sits at (960, 22)-(984, 48): a click adds "EQ" to "locks", a second removes it.
TEST_F(SectionFrame, TheLockSwitchTogglesItsTitleInLocks) {
    using Locks = std::vector<std::string>;
    *state_->params->fields.locks.write() = {"DELAY"};
    show(1);
    draw(972, HEADER_Y, false);
    EXPECT_EQ(state_->hint, section_lock_hint("EQ", false));
    press(972, HEADER_Y);
    EXPECT_EQ(*state_->params->fields.locks.read(), (Locks{"DELAY", "EQ"}));
    draw(972, HEADER_Y, false);
    EXPECT_EQ(
        state_->hint,
        "EQ lock: ON \u00b7 locked sections are not changed by presets, scenes, A/B, templates or Random");
    press(972, HEADER_Y);
    EXPECT_EQ(*state_->params->fields.locks.read(), (Locks{"DELAY"}));
    EXPECT_TRUE(host_->gestures.empty());
    EXPECT_TRUE(state_->history.steps.empty());
}

}  // namespace
}  // namespace keld::test_editor
