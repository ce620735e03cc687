/*
 * Checks the two randomising actions: a small nudge of the current sound, and a new chain for a
 * genre that mixes two factory presets section by section. Both take their random numbers from the
 * word in state_->random_state and store a new word there, so a start from 0 gives the same draws
 * on each run and exact values can be expected. Locked sections are left alone by both.
 */
#include "keld/editor/presets/randomize_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "editor_fixture.h"
#include "keld/params/param_classifiers.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_value.h"
#include "keld/presets/randomize.h"

namespace keld::test_editor {
namespace {

class RandomizeAction : public EditorFixture, public ::testing::Test {
  protected:
    PersistedFields& fields() { return state_->params->fields; }
    std::string current() { return *fields().preset_name.read(); }
    void lock(std::string section) { fields().locks.write()->push_back(std::move(section)); }
    std::map<std::string, float> values() {
        std::map<std::string, float> v;
        for (const EditorParam& e : state_->param_list.entries)
            v[e.id] = e.ref.param->unmodulated_normalized();
        return v;
    }
    const std::string& last_line() { return state_->assist_log.back().text; }
};

TEST_F(RandomizeAction, FirstNudgeOfAFreshEditorMovesTheThirtyIdsByTheGoldenDraws) {
    // x mod 10000 of the 30 xorshift draws after the first MMIX step of 0, one per nudge id.
    constexpr std::array<int, 30> u4{77,   1110, 720,  8367, 1526, 5926, 17,   3444, 5742, 6315,
                                     59,   2968, 5269, 686,  6041, 8166, 5041, 1419, 335,  4335,
                                     8781, 8786, 6428, 6654, 603,  824,  7471, 6814, 7345, 6365};
    const std::map<std::string, float> before = values();
    *fields().preset_name.write() = "Mine";
    host_->gestures.clear();
    randomize_nudge(*state_, *setter_);
    // An LCG step is state x a + c, so from 0 only the increment c remains, which is this number.
    EXPECT_EQ(state_->random_state, 1442695040888963407ULL);
    const std::map<std::string, float> after = values();
    // What the host is sent, before a stepped parameter rounds it.
    std::map<std::uint32_t, float> sent;
    for (const Gesture& g : host_->gestures)
        if (g.kind == Gesture::Set) sent[g.index] = g.value;
    ASSERT_EQ(sent.size(), NUDGE_IDS.size());
    for (std::size_t i = 0; i < NUDGE_IDS.size(); ++i) {
        const std::string id(NUDGE_IDS[i]);
        // A draw of 0..9999 becomes an offset from -0.15 to just under +0.15. The first one, 77,
        // gives (0.0077 - 0.5) x 0.3 = -0.14769, so a value of 0.5 would be sent as 0.35231; the
        // clamp matters only near the ends.
        const double want = std::clamp(before.at(id) + (u4[i] / 10000.0 - 0.5) * 0.3, 0.0, 1.0);
        EXPECT_NEAR(sent.at(param(id).index), want, 1e-6) << id;
    }
    // Nothing else moved ("hhum" and "dblrnd" are only jittered by a new chain).
    std::size_t moved = 0;
    // Adds 1 for each changed parameter. The check below is an upper limit, because a stepped
    // parameter can round back to its old value and a clamped one may not move.
    for (const auto& [id, v] : after) moved += v != before.at(id);
    EXPECT_LE(moved, NUDGE_IDS.size());
    EXPECT_EQ(after.at("hhum"), before.at("hhum"));
    EXPECT_EQ(after.at("dblrnd"), before.at("dblrnd"));
    EXPECT_EQ(current(), "Mine*");
    EXPECT_EQ(last_line(),
              "Randomized 30 controls: press RANDOMIZE again for another idea, or UNDO to go back.");
    EXPECT_EQ(state_->history.steps.size(), 1u);

    // The next nudge starts from the next step of the stored word, and the name keeps one "*".
    randomize_nudge(*state_, *setter_);
    // The stored word advances one step per nudge; the thirty draws made from it aren't stored.
    EXPECT_EQ(state_->random_state, random_lcg_step(1442695040888963407ULL));
    EXPECT_EQ(current(), "Mine*");
}

TEST_F(RandomizeAction, NudgeWithEverySectionLockedSetsNothingButStillCounts) {
    for (const std::string_view s : {"TUNE", "TONE", "DOUBLER", "DELAY", "REVERB", "FX", "DYNAMICS",
                                     "HARMONY", "EQ", "CLEANUP", "IMAGER", "RACK"})
        lock(std::string(s));
    const std::map<std::string, float> before = values();
    host_->gestures.clear();
    randomize_nudge(*state_, *setter_);
    EXPECT_EQ(values(), before);
    EXPECT_TRUE(host_->gestures.empty());
    // With nothing to change, the nudge still adds the star to the name and reports its count,
    // here 0.
    EXPECT_EQ(last_line(),
              "Randomized 0 controls: press RANDOMIZE again for another idea, or UNDO to go back.");
    EXPECT_EQ(current(), "Init*");
}

TEST_F(RandomizeAction, NewChainNamesTheSoundAndTakesEachSectionFromOneSource) {
    struct Case {
        std::size_t genre;
        std::string_view name;
    };
    // Index 99 lies beyond the genres and is expected to yield a K-trap chain instead of failing.
    constexpr std::array cases{Case{1, "Random Melodic Trap*"}, Case{15, "Random K-pop*"},
                               Case{6, "Random EDM / Dance*"}, Case{99, "Random K-trap*"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An entry is added before each run, so the empty list checked below proves that the chain
        // cleared it.
        fields().section_names.write()->push_back({"EQ", "Mine"});
        const std::uint64_t start = state_->random_state;
        randomize_genre_chain(*state_, *setter_, c.genre);
        EXPECT_EQ(current(), c.name);
        EXPECT_TRUE(fields().section_names.read()->empty());
        EXPECT_NE(state_->random_state, start);
        EXPECT_TRUE(last_line().starts_with("New ")) << last_line();
    }
    EXPECT_EQ(state_->history.steps.size(), 1u);  // at most one step per frame
}

TEST_F(RandomizeAction, RapFromAZeroStateNamesBothPresetsAndTheSectionsFromB) {
    // genre_draw(0, 12): A = the 12th RAP preset, B = the 8th; flips as in its own test.
    randomize_genre_chain(*state_, *setter_, 0);
    EXPECT_EQ(
        last_line(),
        "New rap chain from Memphis Female Rap + Queens Sharp Rap Lead (CLEANUP, DYNAMICS, TUNE, FX, RACK, "
        "DELAY came from Queens Sharp Rap Lead). Press it again for another one, or UNDO to go back.");
    const FactoryPreset& a = *find_factory_preset("Memphis Female Rap");
    const FactoryPreset& b = *find_factory_preset("Queens Sharp Rap Lead");
    constexpr std::array<std::string_view, 6> from_b_sections{"CLEANUP", "DYNAMICS", "TUNE",
                                                              "FX",      "RACK",     "DELAY"};
    // A section's ids come from its source or take the default, never keep the current value;
    // ids outside the twelve sections (output, arp) stay.
    for (const EditorParam& e : state_->param_list.entries) {
        const auto section = genre_section_of(e.id);
        const fw::Param& p = *e.ref.param;
        if (!section) continue;
        const bool from_b =
            std::ranges::find(from_b_sections, GENRE_SECTIONS[*section]) != from_b_sections.end();
        // preset_value() gives a plain value or nothing. A plain value is converted to the 0..1
        // scale, and an id the preset leaves out is expected at its default.
        const auto plain = preset_value(from_b ? b : a, e.id);
        const float want = plain ? static_cast<float>(p.plain_to_normalized(*plain)) : p.default_normalized();
        // Ids that a new chain jitters may be off their source by up to 0.06, with a little room
        // for rounding; the others must match it.
        EXPECT_NEAR(p.unmodulated_normalized(), std::clamp(want, 0.0f, 1.0f),
                    is_jitter_id(e.id) ? 0.0601f : 1e-6f)
            << e.id;
    }
}

TEST_F(RandomizeAction, EveryGenreBuildsFromTwoDifferentPresets) {
    for (std::size_t g = 0; g < GENRE_COUNT; ++g) {
        randomize_genre_chain(*state_, *setter_, g);
        const std::string& line = last_line();
        // 12 is the length of " chain from ", so from points at the first preset's name, which
        // ends at " + "; the second runs from plus + 3 to " (". In the rap line above that gives
        // Memphis Female Rap and Queens Sharp Rap Lead.
        const std::size_t from = line.find(" chain from ") + 12, plus = line.find(" + ", from);
        const std::size_t open = line.find(" (", plus);
        ASSERT_NE(open, std::string::npos) << line;
        EXPECT_NE(line.substr(from, plus - from), line.substr(plus + 3, open - plus - 3)) << line;
    }
}

TEST_F(RandomizeAction, ALockedSectionKeepsItsValuesAndTheOthersTheirSources) {
    randomize_genre_chain(*state_, *setter_, 4);
    const std::map<std::string, float> free_run = values();

    // Same start state, REVERB locked, from the defaults again.
    state_->random_state = 0;
    // Brings REVERB back to its defaults; otherwise it would still hold the free run's values, and
    // keeping them would look the same as being set again.
    for (const EditorParam& e : state_->param_list.entries) set(e.id, e.ref.param->default_normalized());
    const std::map<std::string, float> before = values();
    lock("REVERB");
    randomize_genre_chain(*state_, *setter_, 4);
    const std::map<std::string, float> after = values();
    for (const EditorParam& e : state_->param_list.entries) {
        const auto section = genre_section_of(e.id);
        if (!section) continue;
        if (GENRE_SECTIONS[*section] == "REVERB") {
            EXPECT_EQ(after.at(e.id), before.at(e.id)) << e.id;
        } else if (!is_jitter_id(e.id)) {  // the jitter draws of the locked ids are not taken
            // Equal values show that locking REVERB doesn't change which presets are drawn or
            // which source the other sections get.
            EXPECT_EQ(after.at(e.id), free_run.at(e.id)) << e.id;
        }
    }
}

}  // namespace
}  // namespace keld::test_editor
