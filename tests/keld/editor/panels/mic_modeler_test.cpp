#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "keld/assistant/mic_texts.h"
#include "keld/editor/core/mic_actions.h"
#include "keld/editor/panels/mic_modeler_layout.h"
#include "keld/editor/panels/mic_modeler_window.h"
#include "keld/presets/my_mic.h"
#include "keld/presets/params_init.h"
#include "platform/atomic_file.h"
#include "ui_fixture.h"

namespace keld::test_editor {
namespace {

TEST(MicModelerLayout, WindowSitsBesideThePanelWithinTheScreen) {
    struct Case {
        const char* what;
        ControlRect anchor, screen;
        float x, y;
    };
    const std::array cases{
        Case{"beside", {0, 100, 130, 600}, {0, 0, 1400, 900}, 140, 100},
        Case{"near the right edge", {900, 100, 1030, 600}, {0, 0, 1400, 900}, 1400 - 626, 100},
        Case{"near the bottom", {0, 500, 130, 600}, {0, 0, 1400, 900}, 140, 900 - 526},
        Case{"short area", {0, 100, 130, 400}, {0, 20, 1400, 520}, 140, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ControlRect r = mic_modeler_rect(c.anchor, c.screen);
        EXPECT_EQ(r, (ControlRect{c.x, c.y, c.x + 620, c.y + 520}));
    }
}

TEST(MicModelerLayout, TipButtonsArePerByteWideInOneRow) {
    EXPECT_FLOAT_EQ(tip_button_width("AUTO GAIN"), 7.2f * 9 + 14);
    const std::vector<MicTip> tips{{"AUTO GAIN", mic_tip::AUTO_GAIN, 0, ""},
                                   {"SET DISTANCE", mic_tip::SET_DISTANCE, 0, ""}};
    const auto rects = tip_button_rects(tips, 100, 600);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (ControlRect{232, 520, 232 + 7.2f * 9 + 14, 544}));
    EXPECT_FLOAT_EQ(rects[1].x0, rects[0].x1 + 8);
    EXPECT_FLOAT_EQ(rects[1].width(), 7.2f * 12 + 14);
}

TEST(MicModelerLayout, PlotSpansThreeDecadesAndKeepsLoudValuesInside) {
    const ControlRect p{100, 200, 400, 300};
    const auto grid = mic_plot_grid(0, MIC_PLOT_LAST_POINT);
    const std::vector<float> dbs(121, 0.0f);
    const auto points = mic_plot_points(grid, dbs, p);
    EXPECT_NEAR(points.front().x, 100.0f, 1e-3f);
    EXPECT_NEAR(points.back().x, 400.0f, 1e-3f);
    EXPECT_NEAR(mic_plot_x(1000, p), 100 + 300 * std::log10(50.0f) / 3, 1e-3f);
    struct Case {
        float db, y;
    };
    constexpr std::array cases{Case{0, 250}, Case{12, 206}, Case{30, 206}, Case{-40, 294}, Case{6, 228}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(mic_plot_y(c.db, p), c.y) << c.db;
}

class MicModeler : public UiFixture, public ::testing::Test {
  protected:
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    std::vector<std::uint32_t> changed() const {
        std::vector<std::uint32_t> indices;
        for (const Gesture& g : host_->gestures)
            if (g.kind == Gesture::Set) indices.push_back(g.index);
        return indices;
    }
    std::uint32_t index_of(std::string_view id) const {
        for (std::uint32_t i = 0; i < state_->param_list.entries.size(); ++i)
            if (state_->param_list.entries[i].id == id) return i;
        ADD_FAILURE() << id;
        return 0;
    }
    std::string last_line() const { return state_->assist_log.back().text; }
};

TEST_F(MicModeler, APickIsOneLabelledStepAndSwitchesTheModelOn) {
    ASSERT_LT(plain("micon"), 0.5f);
    const std::size_t steps = state_->history.steps.size();
    apply_mic_pick(*setter_, *state_, MIC_TARGET, {.type = 1});
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_EQ(state_->history.names.back(), "Mic: sound like U87-style");
    EXPECT_EQ(changed(),
              (std::vector{index_of("micto"), index_of("mictodb"), index_of("mictosw"), index_of("micon")}));
    EXPECT_EQ(plain("micto"), 1.0f);
    EXPECT_GT(plain("micon"), 0.5f);

    host_->gestures.clear();
    const std::uint64_t sm58 = *find_mic("Shure", "SM58");
    apply_mic_pick(*setter_, *state_, MIC_SOURCE, {.type = 3, .db = sm58, .sw = 0});
    EXPECT_EQ(state_->history.names.back(), "Mic: recorded with Shure SM58");
    EXPECT_EQ(changed(), (std::vector{index_of("micfrom"), index_of("micfromdb"), index_of("micfromsw")}));
    EXPECT_EQ(current_mic_choice(*state_, MIC_SOURCE), (MicChoice{.type = 3, .db = sm58, .sw = 0}));
}

TEST_F(MicModeler, TipsDoTheirFixAndSayIt) {
    const MicChoice sm58{.db = *find_mic("Shure", "SM58")};
    const auto kinds = [&] {
        std::vector<std::uint32_t> out;
        for (const MicTip& t : mic_tips(sm58, plain("micdist"))) out.push_back(t.kind);
        return out;
    };
    ASSERT_EQ(plain("micdist"), 0.0f);
    const auto before = kinds();
    ASSERT_NE(std::ranges::find(before, mic_tip::SET_DISTANCE), before.end());
    apply_mic_tip(*setter_, *state_, {"SET DISTANCE", mic_tip::SET_DISTANCE, 0, ""}, 1.0);
    EXPECT_EQ(plain("micdist"), 10.0f);
    const auto after = kinds();
    EXPECT_EQ(std::ranges::find(after, mic_tip::SET_DISTANCE), after.end());
    EXPECT_EQ(state_->history.names.back(), "Mic tip: SET DISTANCE");
    EXPECT_EQ(last_line(),
              "DISTANCE set to 10 cm, a typical vocal distance. Set it to how close you really sang.");

    struct DeEss {
        float value, freq;
    };
    for (const DeEss c : {DeEss{6300, 6300}, DeEss{2500, 4000}, DeEss{12500, 10000}}) {
        SCOPED_TRACE(c.value);
        set("deess", 0.0f);
        apply_mic_tip(*setter_, *state_, {"DE-ESS", mic_tip::DE_ESS, c.value, ""}, 1.0);
        EXPECT_GT(plain("ds_on"), 0.5f);
        EXPECT_NEAR(plain("dsfreq"), c.freq, 1.0f);
        EXPECT_GE(plain("deess"), 50.0f);
        EXPECT_EQ(last_line(),
                  fmt::format("De-esser on, aimed at {:.1f} kHz where this mic is bright.", c.value / 1000));
    }
    set("deess", 0.8f);
    const float strong = plain("deess");
    apply_mic_tip(*setter_, *state_, {"DE-ESS", mic_tip::DE_ESS, 6300, ""}, 1.0);
    EXPECT_EQ(plain("deess"), strong);

    apply_mic_tip(*setter_, *state_, {"NOISE REMOVER", mic_tip::NOISE_REMOVER, 0, ""}, 1.0);
    EXPECT_GT(plain("rnoise"), 0.5f);
    state_->shared->peak_hold.store(0.7f);
    apply_mic_tip(*setter_, *state_, {"AUTO GAIN", mic_tip::AUTO_GAIN, 0, ""}, 7.0);
    EXPECT_EQ(state_->shared->peak_hold.load(), 0.0f);
    EXPECT_EQ(state_->auto_gain_end, 12.0);
    EXPECT_EQ(last_line(), "AUTO GAIN is listening: sing your loudest part for 5 seconds.");
}

TEST_F(MicModeler, MyMicIsSavedForNewInstancesAndForgotten) {
    read_my_mic_once(*state_);
    const MicChoice type3{.type = 3};
    EXPECT_FALSE(is_my_mic(*state_, type3));
    my_mic_click(*state_, type3);
    EXPECT_EQ(platform::read_file(my_mic_path()).value_or(""), "generic:3");
    EXPECT_TRUE(is_my_mic(*state_, type3));
    EXPECT_EQ(last_line(), "MY MIC is now SM58-style dynamic: new ZT KELD instances start with it.");
    {
        const auto fresh = keld_params_default(true);
        const fw::ParamList list = param_map(*fresh);
        const auto def = [&](std::string_view id) {
            const auto it = std::ranges::find(list, id, &fw::ParamEntry::id);
            return it == list.end() ? -1.0f : it->param->default_plain();
        };
        EXPECT_EQ(def("micfrom"), 3.0f);
        EXPECT_EQ(def("micfromdb"), 0.0f);
        EXPECT_EQ(def("micfromsw"), 0.0f);
    }
    // A listed mic over a kept type is MY MIC only with that type too.
    const std::uint64_t cm28 = 1;
    my_mic_click(*state_, {.type = 3, .db = cm28, .sw = 2});
    EXPECT_EQ(platform::read_file(my_mic_path()).value_or(""), "mic:Advanced Audio|CM28|2");
    EXPECT_FALSE(is_my_mic(*state_, {.type = 0, .db = cm28, .sw = 2}));
    EXPECT_TRUE(is_my_mic(*state_, {.type = 3, .db = cm28, .sw = 2}));

    my_mic_click(*state_, {.type = 3, .db = cm28, .sw = 2});
    EXPECT_EQ(last_line(), "MY MIC forgotten.");
    EXPECT_FALSE(std::filesystem::exists(my_mic_path()));
    my_mic_click(*state_, {.type = 3, .db = cm28, .sw = 2});
    EXPECT_EQ(platform::read_file(my_mic_path()).value_or(""), "mic:Advanced Audio|CM28|2");

    // A file that cannot be deleted is not forgotten: the next instance would load it anyway.
    std::filesystem::remove(my_mic_path());
    std::filesystem::create_directories(my_mic_path() / "in the way");
    my_mic_click(*state_, {.type = 3, .db = cm28, .sw = 2});
    EXPECT_TRUE(last_line().starts_with("Couldn't forget MY MIC: ")) << last_line();
    EXPECT_TRUE(is_my_mic(*state_, {.type = 3, .db = cm28, .sw = 2}));
    my_mic_click(*state_, type3);
    EXPECT_TRUE(last_line().starts_with("Couldn't save MY MIC: ")) << last_line();
    EXPECT_FALSE(is_my_mic(*state_, type3));
}

TEST_F(MicModeler, TheWindowDrawsOnlyWhileOpenAndCloseShutsIt) {
    const ControlRect input{0, 50, 130, 650}, screen{0, 0, 1200, 800};
    const auto draw = [&] { open_mic_modeler(ui_, *setter_, *state_, input, screen); };
    frame(10, 10, false, draw);
    state_->mic_modeler_open = true;
    frame(10, 10, false, draw);
    ASSERT_TRUE(state_->mic_modeler_open);
    EXPECT_TRUE(state_->my_mic.read);
    // CLOSE: 64 x 26 at the window's right, 10 down.
    const ControlRect w = mic_modeler_rect(input, screen);
    click(w.x1 - 44, w.y0 + 23, draw);
    EXPECT_FALSE(state_->mic_modeler_open);
}

}  // namespace
}  // namespace keld::test_editor
