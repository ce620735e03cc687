// The TIMING menu's actions: the tighten and align maths, and the actions on a recorded take
// through the persisted timing shifts, the lead's words coming over the VOCAL BUS.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "keld/pitchedit/word_timing.h"
#include "keld/plugin/vocal_bus_words.h"
#include "keld/stages/take/take_store.h"

namespace keld {
namespace {

TEST(WordTiming, TightenMovesTowardTheNearestGridLine) {
    struct Row {
        double onset, grid, strength, shift;
    };
    // 1/16 at 120 BPM has a line every 0.125 s, 1/8 every 0.25 s.
    const std::vector<Row> rows = {
        {1.03, 0.25, 100, -0.03}, {1.03, 0.25, 50, -0.015}, {1.10, 0.25, 100, 0.025}, {1.20, 0.5, 75, 0.0375},
        {1.0, 0.25, 100, 0.0},    {1.06, 0.25, 150, -0.06},  // strength beyond 100 % counts as 100 %
    };
    for (const Row& r : rows) {
        const TakeWord w{32, 40, r.onset};
        const auto got = tighten_shifts({&w, 1}, 120.0f, r.grid, r.strength);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, 32u);
        EXPECT_NEAR(got[0].second, r.shift, 1e-9) << r.onset << " " << r.strength;
    }
}

TEST(WordTiming, AlignTakesTheNearestLeadWordWithin80Ms) {
    const std::vector<TakeWord> words = {{32, 40, 1.0}, {64, 70, 2.0}, {96, 100, 3.0}};
    const std::vector<double> lead = {1.05, 2.09, 2.95, 3.05};
    const auto got = align_shifts(words, lead);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0].second, 0.05, 1e-12);
    EXPECT_EQ(got[1].second, 0.0);             // 90 ms away
    EXPECT_NEAR(got[2].second, -0.05, 1e-12);  // a tie takes the earlier
    for (const auto& s : align_shifts(words, {})) EXPECT_EQ(s.second, 0.0);
}

// A take at 120 BPM with words sung from steps 32 (1.0 s) and 64 (2.0 s).
class TimingActions : public ::testing::Test {
  protected:
    std::unique_ptr<TakeRecorder> take = take_recorder_new();
    KeldParams params{KeldParamsInit{}};
    PitchUndo history;

    void record() {
        TakeStore& store = take->store;
        take_capture_block(store, 48000.0f, 120.0, TAKE_AT_INPUT);
        for (std::uint64_t p = 0; p < 48000 * 3; ++p) {
            const bool loud = (p >= 48000 && p < 61500) || (p >= 96000 && p < 106500);
            take_write(store, p, loud ? 0.5f * std::sin(static_cast<float>(p) * 0.05f) : 0.0f, 0.0f);
        }
        for (std::uint64_t s = 32; s <= 40; ++s) take->cells.captured[s].store(60.0f);
        for (std::uint64_t s = 64; s <= 70; ++s) take->cells.captured[s].store(62.0f);
    }
    std::vector<StepValue> shifts() { return *params.fields.pitch_shifts.read(); }
    std::string act(int code, std::vector<std::uint64_t> selection = {},
                    std::optional<std::vector<double>> lead = std::nullopt) {
        return apply_timing(history, params, *take, selection, code, TimingChoice{}, lead);
    }
};

TEST_F(TimingActions, ToastsAndShiftsOfEachRequest) {
    EXPECT_EQ(act(TIMING_TIGHTEN), "Timing: capture a take first (CAPTURE, then play the song).");
    EXPECT_TRUE(history.undo.empty());
    record();

    EXPECT_EQ(act(TIMING_NUDGE + 3), "Nudge: select the words to move first (SELECT tool).");
    EXPECT_TRUE(shifts().empty());
    for (int i = 0; i < 25; ++i) EXPECT_EQ(act(TIMING_NUDGE + 3, {64}), "");
    EXPECT_EQ(shifts(), (std::vector<StepValue>{{64, 0.25f}}));  // 25 x 10 ms stops at 0.25 s

    EXPECT_EQ(act(TIMING_TIGHTEN), "Tightened 2 word(s) to 1/16 at 100%. PREVIEW to hear it.");
    for (const auto& [step, seconds] : shifts())
        EXPECT_LT(std::fabs(seconds), 0.003);  // both start on the grid

    EXPECT_EQ(act(TIMING_ALIGN, {}, std::vector<double>{1.05, 2.09}),
              "Aligned 1 of 2 word(s) to the lead. PREVIEW to hear it.");
    ASSERT_EQ(shifts().size(), 1u);
    EXPECT_EQ(std::get<0>(shifts()[0]), 32u);
    EXPECT_NEAR(std::get<1>(shifts()[0]), 0.05, 0.003);

    EXPECT_EQ(act(TIMING_RESET), "");
    EXPECT_TRUE(shifts().empty());
    ASSERT_TRUE(pitch_undo_redo(history, params, take->cells, false));  // RESET undone
    EXPECT_EQ(shifts().size(), 1u);
}

TEST_F(TimingActions, TheBackingAlignsToTheWordsTheLeadShared) {
    record();
    auto slots = std::make_unique<LinkSlots>();
    PeerList peers;
    const auto lead = link_registry_claim(*slots), backing = link_registry_claim(*slots);
    ASSERT_TRUE(lead && backing);
    const std::uint64_t now = 5000;
    link_registry_publish(*slots, *lead, LinkPublish{.role = 1}, now);
    link_registry_publish(*slots, *backing, LinkPublish{.role = 2}, now);
    EXPECT_FALSE(vocal_bus_lead_words(*slots, peers, backing, now));  // no lead shared a take yet

    vocal_bus_put_words(peers, *lead, {0.5, 2.05});
    const auto words = vocal_bus_lead_words(*slots, peers, backing, now);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (std::vector<double>{0.5, 2.05}));           // the seconds come back bit for bit
    EXPECT_FALSE(vocal_bus_lead_words(*slots, peers, lead, now));  // a lead does not read itself

    EXPECT_EQ(act(TIMING_ALIGN, {}, words), "Aligned 1 of 2 word(s) to the lead. PREVIEW to hear it.");
    ASSERT_EQ(shifts().size(), 1u);
    EXPECT_EQ(std::get<0>(shifts()[0]), 64u);
    EXPECT_NEAR(std::get<1>(shifts()[0]), 0.05, 0.003);
}

}  // namespace
}  // namespace keld
