#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/panels/key_detect.h"
#include "keld/editor/panels/tune_detail_drawer.h"

namespace keld::test_editor {
namespace {

constexpr float RATE = 48000.0f;

class KeyDetect : public EditorFixture, public ::testing::Test {
  protected:
    // The sidechain ring full of a triad on `root` (C4 = 60), major or minor, oldest sample at the
    // write position, and connected.
    void ring_chord(int root, bool minor) {
        TakeRecorder& take = *state_->shared->take;
        const std::array<int, 3> notes{root, root + (minor ? 3 : 4), root + 7};
        constexpr std::uint64_t POS = 1234;
        for (std::size_t i = 0; i < TAKE_SIDECHAIN_RING; ++i) {
            double v = 0.0;
            for (const int n : notes) {
                const double hz = 440.0 * std::exp2((n - 69) / 12.0);
                v += 0.2 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / RATE);
            }
            take.sidechain_ring[(POS + i) % TAKE_SIDECHAIN_RING] = static_cast<float>(v);
        }
        take.sidechain_ring_pos = POS;
        take.sample_rate = RATE;
        take.sidechain_connected = 1;
    }
    // The audio thread took the reset request.
    void audio_took_reset() {
        SharedState& sh = *state_->shared;
        if (sh.pitch_classes_reset.exchange(0) != 0)
            for (auto& w : sh.pitch_classes) w = 0.0f;
    }
    std::int32_t plain(std::string_view id) const {
        return static_cast<std::int32_t>(std::lround(param(id).param->unmodulated_plain()));
    }
    std::string last_line() const { return state_->assist_log.back().text; }
};

TEST_F(KeyDetect, ListensTenSecondsCountingDownThenSetsTheKeyItHeard) {
    set("key", param("key").param->plain_to_normalized(5.0f));
    ring_chord(60, false);
    key_detect_step(*setter_, *state_, 100.0, true, true);
    EXPECT_EQ(state_->shared->pitch_classes_reset.load(), 1) << "the audio weights are cleared by request";
    EXPECT_EQ(key_detect_label(*state_, 100.0), "LISTENING 10");
    audio_took_reset();
    for (int s = 1; s < 10; ++s) {
        SCOPED_TRACE(s);
        key_detect_step(*setter_, *state_, 100.0 + s, false, true);
        EXPECT_EQ(key_detect_label(*state_, 100.0 + s), fmt::format("LISTENING {} \u00b7 C", 10 - s));
    }
    const std::size_t steps = state_->history.steps.size();
    key_detect_step(*setter_, *state_, 110.0, false, true);
    EXPECT_EQ(key_detect_label(*state_, 110.0), "DETECT KEY");
    EXPECT_EQ(plain("key"), 0);
    EXPECT_EQ(plain("scale"), 1);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_TRUE(last_line().starts_with("Key detected: C major (")) << last_line();
    EXPECT_TRUE(last_line().ends_with("% confidence).")) << last_line();
    EXPECT_EQ(state_->key_results_until, 140.0);
    // Alternatives are only those within 0.2 of the winner, at most two.
    EXPECT_LE(state_->key_alternatives.size(), 2u);
}

TEST_F(KeyDetect, CancelAndSilenceChangeNothing) {
    const std::int32_t key = plain("key"), scale = plain("scale");
    key_detect_step(*setter_, *state_, 1.0, true, false);
    key_detect_step(*setter_, *state_, 3.0, true, false);
    EXPECT_EQ(last_line(), "Key detect cancelled. Nothing was changed.");
    EXPECT_EQ(state_->key_detect_until, 0.0);

    key_detect_step(*setter_, *state_, 10.0, true, false);
    audio_took_reset();
    key_detect_step(*setter_, *state_, 21.0, false, false);
    EXPECT_EQ(last_line(),
              "Key detect: I didn't hear anything. Sing or route the beat into the sidechain and try again.");
    EXPECT_EQ(plain("key"), key);
    EXPECT_EQ(plain("scale"), scale);

    // Weights the tuner gathered still count when the clear is still waiting: they read as zero.
    state_->shared->pitch_classes[9] = 5.0f;
    key_detect_step(*setter_, *state_, 30.0, true, false);
    key_detect_step(*setter_, *state_, 41.0, false, false);
    EXPECT_EQ(last_line().rfind("Key detect: I didn't hear", 0), 0u) << "the request was not taken yet";
}

TEST_F(KeyDetect, TheVoiceAloneFinishesWithoutABeat) {
    key_detect_step(*setter_, *state_, 0.0, true, false);
    audio_took_reset();
    // The tuner heard A, C and E: A minor's triad.
    for (const std::size_t k : {9u, 0u, 4u}) state_->shared->pitch_classes[k] = 3.0f;
    key_detect_step(*setter_, *state_, 10.5, false, false);
    EXPECT_EQ(plain("key"), 9);
    EXPECT_EQ(plain("scale"), 2);
    EXPECT_TRUE(last_line().starts_with("Key detected: A minor (")) << last_line();
}

TEST_F(KeyDetect, CombinedWeightsCountEachSourceEqually) {
    Chroma a{}, b{};
    a[0] = 10.0f;
    b[4] = 0.5f;
    b[7] = 0.5f;
    const auto w = combined_key_weights(a, b);
    ASSERT_TRUE(w);
    EXPECT_FLOAT_EQ((*w)[0], 1.0f);
    EXPECT_FLOAT_EQ((*w)[4], 0.5f);
    EXPECT_FALSE(combined_key_weights(Chroma{}, Chroma{}));
}

TEST_F(KeyDetect, AnAlternativeReplacesTheKeyAndGoes) {
    state_->key_alternatives = {{9, true, 0.7f}, {7, false, 0.6f}};
    choose_key_alternative(*setter_, *state_, 1);
    EXPECT_EQ(plain("key"), 7);
    EXPECT_EQ(plain("scale"), 1);
    EXPECT_EQ(last_line(), "Key set to G major.");
    EXPECT_TRUE(state_->key_alternatives.empty());
}

TEST_F(KeyDetect, AutoKeySetsAfterThreeClearChecksInARowAndNotAgain) {
    set("autokey", 1.0f);
    set("key", param("key").param->plain_to_normalized(5.0f));
    ring_chord(60, false);
    const std::size_t lines = state_->assist_log.size();
    // A frame every quarter second; estimates fall on the even seconds.
    double t = 1.0;
    auto run_until = [&](double end) {
        for (; t <= end + 1e-9; t += 0.25) auto_key_status(*setter_, *state_, t);
    };
    run_until(4.0);
    EXPECT_EQ(state_->auto_key_count, 2);
    EXPECT_EQ(state_->auto_key_status, "AUTO KEY: hearing C major");
    EXPECT_EQ(plain("key"), 5) << "two clear checks are not enough";
    run_until(6.0);
    EXPECT_EQ(plain("key"), 0);
    EXPECT_EQ(plain("scale"), 1);
    ASSERT_EQ(state_->assist_log.size(), lines + 1);
    EXPECT_TRUE(last_line().starts_with("AUTO KEY: the beat is in C major (")) << last_line();
    const std::size_t steps = state_->history.steps.size();
    run_until(12.0);
    EXPECT_EQ(state_->assist_log.size(), lines + 1) << "never again while key and scale match";
    EXPECT_EQ(state_->history.steps.size(), steps);

    // Without a beat it waits; switched off its status empties at once.
    state_->shared->take->sidechain_connected = 0;
    state_->last_beat_seen = -1e9;
    auto_key_status(*setter_, *state_, 20.0);
    EXPECT_EQ(state_->auto_key_status, "AUTO KEY: waiting for the beat in the sidechain");
    set("autokey", 0.0f);
    auto_key_status(*setter_, *state_, 21.0);
    EXPECT_EQ(state_->auto_key_status, "");
}

TEST_F(KeyDetect, MidiOutStepsThroughItsModesAndShiftFlipsOnlyTheSnap) {
    EXPECT_EQ(midi_out_label(7), "MIDI OUT: BOTH");
    EXPECT_EQ(midi_out_next(7), 0);
    EXPECT_EQ(midi_out_label(-2), "MIDI OUT: OFF");
    EXPECT_EQ(midi_out_next(1), 2);

    const std::size_t steps = state_->history.steps.size();
    const std::int32_t snap = plain("midikey");
    midi_out_clicked(*setter_, *state_, true);
    EXPECT_EQ(plain("midikey"), 1 - snap);
    EXPECT_EQ(plain("midiout"), 0);
    EXPECT_EQ(state_->history.steps.size(), steps) << "Shift+click records no undo step";
    midi_out_clicked(*setter_, *state_, false);
    EXPECT_EQ(plain("midiout"), 1);
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    EXPECT_NE(midi_out_hint(true).find("(now in key)"), std::string::npos);
    EXPECT_NE(midi_out_hint(false).find("(now free)"), std::string::npos);
}

}  // namespace
}  // namespace keld::test_editor
