#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/assistant/tone_match.h"
#include "keld/editor/core/band_levels.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/match_eq.h"

namespace keld::test_editor {
namespace {

class MatchEq : public EditorFixture, public ::testing::Test {
  protected:
    // A capture clicked at `start`, then a frame every 1/30 s until `end`.
    void capture(bool vocal, double start, double end) {
        match_capture_clicked(*state_, start, vocal);
        for (double t = start; t < end; t += 1.0 / 30) match_capture_step(*state_, t);
    }
    void set_plain(std::string_view id, float plain) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(plain)));
    }
    float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    std::string last_line() const { return state_->assist_log.back().text; }
};

// Every spectrum read stays inside its bins, at every rate a host may run (ASan reads the edges:
// the spectrum is exactly n long); bands past the last bin read the floor, the rest 0 dB.
TEST_F(MatchEq, BandLevelsReadInsideTheBinsAtEveryRate) {
    const std::vector<float> ones(EQ_SPECTRUM_BINS, 1.0f);
    const std::array<float, 6> freqs{20.0f, 1000.0f, 3000.0f, 9000.0f, 20000.0f, NAN};
    for (const float rate : {4000.0f, 8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        const float w = std::max(rate, 8000.0f) / (2.0f * EQ_SPECTRUM_BINS);
        std::array<float, 6> out{};
        band_level_db(ones, w, freqs, out);
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            const bool inside = std::isfinite(freqs[i]) && freqs[i] / 1.26f / w < EQ_SPECTRUM_BINS - 1;
            EXPECT_FLOAT_EQ(out[i], inside ? 0.0f : BAND_LEVEL_FLOOR_DB) << freqs[i];
        }
    }
    // A two-bin spectrum has no band inside it.
    std::array<float, 1> out{};
    band_level_db(std::vector<float>(2, 1.0f), 10.0f, std::array{15.0f}, out);
    EXPECT_EQ(out[0], BAND_LEVEL_FLOOR_DB);

    // The capture itself, reference and vocal, at the slowest and fastest rates.
    for (const float rate : {4000.0f, 192000.0f}) {
        state_->shared->take->sample_rate = rate;
        for (const bool vocal : {false, true}) {
            capture(vocal, 100.0, 100.1);
            EXPECT_EQ(state_->match_capture_sums.size(), MATCH_BANDS);
            for (const float s : state_->match_capture_sums) EXPECT_TRUE(std::isfinite(s));
            clear_match(*state_);
        }
    }
}

TEST(BandLevels, BandsReadTheirBinsButNeverBinZeroOrPastTheLast) {
    // Bin k holds k, bin 0 a value no band may read; 1 Hz per bin.
    std::vector<float> mags{1000, 1, 2, 3, 4, 5, 6, 7};
    const auto db = [](std::initializer_list<float> bins) {
        float sum = 0;
        for (const float b : bins) sum += b * b;
        return 10.0f * std::log10(sum / static_cast<float>(bins.size()));
    };
    struct Case {
        float hz, want;
    };
    const std::array cases{
        Case{1.0f, db({1})},              // the lowest band: bin 1 alone
        Case{5.0f, db({3, 4, 5, 6})},     // bins 3 to 6
        Case{8.0f, db({6, 7})},           // reaches past the spectrum: up to the last bin
        Case{9.0f, BAND_LEVEL_FLOOR_DB},  // starts at the last bin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        std::array<float, 1> out{};
        band_level_db(mags, 1.0f, std::array{c.hz}, out);
        EXPECT_NEAR(out[0], c.want, 1e-4f);
    }
    std::array<float, 1> out{};
    band_level_db({}, 1.0f, std::array{5.0f}, out);
    EXPECT_EQ(out[0], BAND_LEVEL_FLOOR_DB);
}

TEST_F(MatchEq, CapturesStoreWhatTheyHeardOrSaySoAndKeepTheEarlierOne) {
    capture(false, 0.0, 10.5);
    EXPECT_TRUE(last_line().starts_with("No reference was heard on the sidechain.")) << last_line();
    EXPECT_FALSE(state_->match_ref_bands);

    state_->eq_spectrum_db.fill(-20.0f);
    capture(true, 20.0, 30.5);
    EXPECT_EQ(last_line(), "Vocal captured. Press APPLY MATCH to move the EQ toward the reference.");
    ASSERT_TRUE(state_->match_vocal_bands);
    for (const float v : *state_->match_vocal_bands) EXPECT_NEAR(v, -20.0f, 0.01f);

    // MY VOCAL again, REF (SC) while it counts does nothing, a click on MY VOCAL stops it.
    const std::vector<float> kept = *state_->match_vocal_bands;
    match_capture_clicked(*state_, 40.0, true);
    match_capture_clicked(*state_, 41.0, false);
    EXPECT_TRUE(state_->match_capture_vocal);
    EXPECT_EQ(state_->match_capture_until, 50.0);
    match_capture_clicked(*state_, 47.0, true);
    EXPECT_EQ(last_line(), "Capture stopped. Nothing was changed.");
    EXPECT_EQ(state_->match_capture_until, 0.0);
    EXPECT_EQ(*state_->match_vocal_bands, kept);
}

TEST_F(MatchEq, ApplyMovesEachBandHalfwayWithinSixDb) {
    // Band 2: the reference 3 dB above its mean, the vocal 1 dB below its own.
    std::vector<float> ref(MATCH_BANDS, 0.0f), voc(MATCH_BANDS, 0.0f);
    ref[0] = 10.0f / 3.0f;
    voc[0] = -10.0f / 9.0f;
    state_->match_ref_bands = ref;
    state_->match_vocal_bands = voc;
    set("on_2", 0.0f);
    set_plain("g_2", 5.0f);
    set_plain("g_3", 0.0f);
    const std::size_t steps = state_->history.steps.size();
    apply_match(*setter_, *state_);
    EXPECT_NEAR(plain("g_2"), 6.0f, 0.01f) << "5 + 0.5 x 4 = 7, held at 6";
    EXPECT_EQ(plain("on_2"), 1.0f);
    EXPECT_NEAR(plain("g_3"), 0.5f * (-1.0f / 3.0f - 1.0f / 9.0f), 0.05f) << "in the gain's 0.1 dB steps";
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_EQ(last_line(),
              "Matched: EQ bands moved toward the reference. Fine-tune by ear, or press UNDO to go back.");

    // With the EQ locked nothing moves, no step is recorded, and the log says why.
    {
        auto locks = state_->params->fields.locks.write();
        locks->push_back("EQ");
    }
    set_plain("g_3", 2.0f);
    const std::size_t locked_steps = state_->history.steps.size();
    apply_match(*setter_, *state_);
    EXPECT_NEAR(plain("g_3"), 2.0f, 0.001f);
    EXPECT_EQ(state_->history.steps.size(), locked_steps);
    EXPECT_EQ(last_line(), "EQ is locked: unlock it to apply the match.");
}

TEST_F(MatchEq, ProfilesStandInForMissingCaptures) {
    EXPECT_FALSE(match_reference_levels(*state_));
    apply_match(*setter_, *state_);
    EXPECT_EQ(last_line(),
              "First capture a reference (REF (SC), or a WAV in MATCH > REFERENCE MATCH) and your vocal (MY "
              "VOCAL).");

    Profile profile;
    for (std::size_t k = 0; k < PROFILE_BANDS; ++k) profile.bands[k] = static_cast<float>(k);
    EXPECT_FLOAT_EQ(profile_level(profile, 100.0f), 3.0f) << "100 Hz is band 3 exactly";
    EXPECT_NEAR(profile_level(profile, 50.0f * std::exp2(3.5f / 3.0f)), 3.5f, 1e-4f);
    EXPECT_FLOAT_EQ(profile_level(profile, 30000.0f), 25.0f);
    {
        auto field = state_->params->fields.match_ref.write();
        *field = MatchRef{"song.wav", profile};
    }
    state_->listen_result = profile;
    const auto ref = match_reference_levels(*state_);
    ASSERT_TRUE(ref);
    set_plain("f_2", 100.0f);
    EXPECT_FLOAT_EQ((*match_reference_levels(*state_))[0], 3.0f) << "at the band's current frequency";
    EXPECT_TRUE(match_vocal_levels(*state_));
    EXPECT_FALSE(state_->match_ref_bands || state_->match_vocal_bands) << "no capture: three buttons";
    EXPECT_EQ(
        match_status(true, true),
        "Moves EQ bands 2-11 halfway toward the reference's tonal balance (max \u00b16 dB). UNDO takes it "
        "back.");
}

}  // namespace
}  // namespace keld::test_editor
