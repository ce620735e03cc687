#include "keld/editor/core/tempo_actions.h"

#include <gtest/gtest.h>

#include <array>

#include "editor_fixture.h"

namespace keld::test_editor {
namespace {

class TempoActions : public EditorFixture, public ::testing::Test {
  protected:
    [[nodiscard]] float own() const { return param("tmpbpm").param->unmodulated_plain(); }
    [[nodiscard]] bool own_on() const { return param("tmpown").param->unmodulated_plain() >= 0.5f; }
    void set_own(float bpm) {
        set("tmpbpm", static_cast<float>(param("tmpbpm").param->plain_to_normalized(bpm)));
    }
};

TEST(TapTempo, AverageIntervalFromTheThirdTapClampedAndResetByAPause) {
    struct Case {
        double interval;
        int taps;
        std::optional<float> want;
    };
    constexpr std::array cases{
        Case{0.5, 2, std::nullopt}, Case{0.5, 3, 120.0f},       Case{0.5, 4, 120.0f}, Case{0.2, 3, 240.0f},
        Case{1.2, 3, 50.0f},        Case{2.0, 3, std::nullopt},  // at 2 s the first tap has aged out
        Case{2.5, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<double> taps;
        std::optional<float> last;
        for (int i = 0; i < c.taps; ++i) last = tap_tempo(taps, 100.0 + c.interval * i);
        EXPECT_EQ(last, c.want) << c.interval << " s x " << c.taps;
    }
    // Three intervals averaged: 0.4, 0.5, 0.6 s give 120.
    std::vector<double> taps;
    for (const double t : {0.0, 0.4, 0.9}) (void)tap_tempo(taps, t);
    EXPECT_FLOAT_EQ(*tap_tempo(taps, 1.5), 120.0f);
}

TEST_F(TempoActions, TapsSetTheOwnTempoAndSwitchToOwn) {
    tempo_tap_click(*state_, *setter_, 10.0);
    tempo_tap_click(*state_, *setter_, 10.5);
    EXPECT_TRUE(host_->gestures.empty());  // two taps set nothing
    set_own(100.0f);
    tempo_tap_click(*state_, *setter_, 11.0);
    EXPECT_FLOAT_EQ(own(), 120.0f);
    EXPECT_TRUE(own_on());
    EXPECT_TRUE(state_->history.steps.empty());  // no undo step
}

TEST_F(TempoActions, HalfAndDoubleFromTheTempoInUse) {
    state_->shared->host_tempo.store(180.0f);
    tempo_factor_click(*state_, *setter_, 2.0f);  // following the DAW: the host tempo is the base
    EXPECT_FLOAT_EQ(own(), 240.0f);
    EXPECT_TRUE(own_on());
    set_own(60.0f);
    tempo_factor_click(*state_, *setter_, 0.5f);
    EXPECT_FLOAT_EQ(own(), 40.0f);
}

TEST_F(TempoActions, OwnTakesTheHostTempoOnlyFromTheUntouchedDefault) {
    state_->shared->host_tempo.store(93.5f);
    EXPECT_EQ(tempo_button_caption(*state_), "93.5 BPM \u00B7 DAW");
    tempo_own_click(*state_, *setter_);
    EXPECT_FLOAT_EQ(own(), 93.5f);
    EXPECT_TRUE(own_on());
    EXPECT_EQ(tempo_button_caption(*state_), "93.5 BPM \u00B7 OWN");

    tempo_daw_click(*state_, *setter_);
    EXPECT_FALSE(own_on());
    set_own(130.0f);
    tempo_own_click(*state_, *setter_);
    EXPECT_FLOAT_EQ(own(), 130.0f);

    EXPECT_EQ(tempo_before_own(120.0f, 1.0f), std::nullopt);
    EXPECT_EQ(tempo_before_own(120.0f, 300.0f), 240.0f);
    state_->shared->host_tempo.store(0.0f);
    tempo_daw_click(*state_, *setter_);
    EXPECT_NE(tempo_button_hint(*state_).find("(120.0 BPM)"), std::string::npos);  // none published
}

}  // namespace
}  // namespace keld::test_editor
