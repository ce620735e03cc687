/*
 * Matches one voice profile to another and checks both the parameters that move and the report
 * that describes them. The tests start from two equal profiles and change the fields they study,
 * so a line in the report can be traced to one difference. Tone is reported even when nothing
 * differs, while compression, reverb and width add a line when their difference is large enough
 * and their part is switched on. Parameter values persist between the cases of a loop, so each
 * loop sets the ones it checks before it matches.
 */
#include "keld/editor/assistant/reference_match.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "assist_fixture.h"
#include "keld/editor/core/undo_history.h"

namespace keld::test_editor {
namespace {

// Starts with the full stop that ends the sentence before it, so expected reports are built by
// placing it straight after the last line, without a separator.
constexpr std::string_view CLOSING = ". Turn MATCH AMOUNT down for a lighter touch, or fine-tune the bands.";
constexpr std::string_view CLOSE_TONE = "Tone: already very close, the Match EQ only fine-tunes it";

Profile voice() {
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        p.bands[i] = 3.0f * std::cos(static_cast<float>(i) * 0.5f);
    p.range_db = 12.0f;
    p.tail_db = -40.0f;
    p.side_db = -20.0f;
    p.active_s = 20.0f;
    return p;
}

class ReferenceMatch : public AssistFixture {
  protected:
    std::string match(const Profile& reference, const Profile& mine, std::string_view name = "Ref") {
        ++state_->frame_count;
        return reference_match(*setter_, *state_, name, reference, mine);
    }
    [[nodiscard]] std::vector<float> bands() const {
        std::vector<float> out;
        for (int n = 1; n <= 12; ++n) out.push_back(plain(fmt::format("mtg_{}", n)));
        return out;
    }
    // Every parameter's value but the Match EQ's.
    [[nodiscard]] std::vector<float> everything_else() const {
        std::vector<float> out;
        for (const EditorParam& e : state_->param_list.entries)
            if (!e.id.starts_with("mtg_") && e.id != "mt_on" && e.id != "mtamt")
                out.push_back(e.ref.param->unmodulated_plain());
        return out;
    }
};

TEST_F(ReferenceMatch, IdenticalProfilesSwitchTheMatchEqOnAndSayOnlyTheTone) {
    // Equal profiles give twelve zero gains, yet the match still switches the EQ on and records
    // the reference as matched.
    const std::string report = match(voice(), voice());
    EXPECT_EQ(report, fmt::format("Matched to \"Ref\". {}{}", CLOSE_TONE, CLOSING));
    EXPECT_EQ(bands(), std::vector<float>(12, 0.0f));
    EXPECT_EQ(plain("mt_on"), 1.0f);
    EXPECT_EQ(plain("mtamt"), 100.0f);
    EXPECT_EQ(state_->last_matched_ref, "Ref");
}

TEST_F(ReferenceMatch, BandsAreOnTheTenthDecibelGridAndTheToneLineNamesTheGroups) {
    Profile reference = voice();
    // Lows up 3 dB (band 1 held at 0), mids unchanged, highs down 2.
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i)
        reference.bands[i] += i < 9 ? 3.0f : i > 18 ? -2.0f : 0.0f;
    const std::string report = match(reference, voice());
    for (float g : bands()) {
        // Ten times a gain must be a whole number, which is what a 0.1 dB grid means; the
        // tolerance covers float rounding.
        EXPECT_NEAR(g * 10.0f, std::round(g * 10.0f), 1e-3f) << g;
        EXPECT_LE(std::abs(g), 8.0f);
    }
    // The lows of the reference are 3 dB higher, but the first band must not be raised.
    EXPECT_LE(bands()[0], 0.0f);
    // The report's figures are smaller than the profile differences: 3 dB of lows reads as 1.2 dB
    // and 2 dB of highs as 1.3 dB. The unchanged mids are not mentioned.
    EXPECT_TRUE(report.starts_with("Matched to \"Ref\". Tone: more body 1.2 dB, darker 1.3 dB. ")) << report;
}

TEST_F(ReferenceMatch, MatchAmountIsRaisedOnlyWhenSilent) {
    struct Case {
        float before, after;
    };
    // The limit lies at a magnitude of 1: 0.5 and -0.9 are raised to 100, while 1 stays. A clear
    // negative amount such as -50 keeps its sign and size.
    constexpr std::array cases{Case{0, 100}, Case{0.5f, 100}, Case{-0.9f, 100}, Case{-50, -50}, Case{1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} %", c.before));
        set_plain("mtamt", c.before);
        match(voice(), voice());
        EXPECT_NEAR(plain("mtamt"), c.after, 1e-3f);
    }
}

TEST_F(ReferenceMatch, CompressionFollowsTheReferencesRange) {
    struct Case {
        float mine, reference, thr_before, thr_after;
        std::string_view line;
    };
    // Range gaps of 10 and 15 dB both move the threshold by 8 dB, and a gap of 1.5 dB moves
    // nothing. In the third case -45 - 8 = -53 ends at -50, yet the report still names 8 dB.
    constexpr std::array cases{
        Case{20, 10, -20, -28, "Compression: the reference is more even, threshold down 8 dB"},
        Case{5, 20, -20, -12, "Compression: the reference breathes more, threshold up 8 dB"},
        // The rule holds the threshold to -60 dB, the parameter itself to -50 dB.
        Case{20, 10, -45, -50, "Compression: the reference is more even, threshold down 8 dB"},
        Case{11.5f, 10, -20, -20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} against {}", c.mine, c.reference));
        set_plain("thr", c.thr_before);
        // Switched off first, so that finding it on afterwards shows the match did it. With no
        // compression line it must still be off.
        set_plain("d_on", 0.0f);
        Profile mine = voice(), reference = voice();
        mine.range_db = c.mine;
        reference.range_db = c.reference;
        const std::string report = match(reference, mine);
        EXPECT_NEAR(plain("thr"), c.thr_after, 1e-3f);
        EXPECT_EQ(plain("d_on"), c.line.empty() ? 0.0f : 1.0f);
        if (c.line.empty())
            EXPECT_EQ(report.find("Compression"), std::string::npos) << report;
        else
            EXPECT_EQ(report, fmt::format("Matched to \"Ref\". {}. {}{}", CLOSE_TONE, c.line, CLOSING));
    }
}

TEST_F(ReferenceMatch, ReverbFollowsTheReferencesTail) {
    struct Case {
        float mine, reference, rev_before, rev_after;
        std::string_view line;
    };
    // A tail gap of 10 dB moves the reverb by 12 points: 20 becomes 32, or 8 in the other
    // direction. From 59 the same step is cut off at 60 and the report gives the value reached.
    constexpr std::array cases{
        Case{-40, -30, 20, 32, "Reverb: wetter like the reference (20% > 32%)"},
        Case{-40, -30, 59, 60, "Reverb: wetter like the reference (59% > 60%)"},
        Case{-30, -40, 20, 8, "Reverb: drier like the reference (20% > 8%)"},
        Case{-40, -30, 60, 60, ""},  // already at the most it may reach
        Case{-40, -38, 20, 20, ""},  // too small a difference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} against {} at {} %", c.mine, c.reference, c.rev_before));
        set_plain("rev", c.rev_before);
        // Both switches start off because a reverb change has to turn on the two together, and a
        // match that leaves the reverb alone must touch neither.
        set_plain("rev_on", 0.0f);
        set_plain("s_on", 0.0f);
        Profile mine = voice(), reference = voice();
        mine.tail_db = c.mine;
        reference.tail_db = c.reference;
        const std::string report = match(reference, mine);
        EXPECT_NEAR(plain("rev"), c.rev_after, 1e-3f);
        const float on = c.line.empty() ? 0.0f : 1.0f;
        EXPECT_EQ(plain("rev_on"), on);
        EXPECT_EQ(plain("s_on"), on);
        if (c.line.empty())
            EXPECT_EQ(report.find("Reverb"), std::string::npos) << report;
        else
            EXPECT_EQ(report, fmt::format("Matched to \"Ref\". {}. {}{}", CLOSE_TONE, c.line, CLOSING));
    }
}

TEST_F(ReferenceMatch, WidthFollowsTheReferencesSideUnlessItIsNearlyMono) {
    struct Case {
        float mine, reference, width_after;
        std::string_view line;
    };
    // The width moves by 3 % per dB of side difference: 5 dB gives 15 and 10 dB gives 30. A gap of
    // 2 dB is too small. The reference at -35 is left out despite a gap of 25 dB.
    constexpr std::array cases{
        Case{-25, -20, 115, "Width: wider by 15%"},
        Case{-10, -20, 70, "Width: narrower by 30%"},
        Case{-60, -35, 100, ""},  // a mono reference leaves the width alone
        Case{-22, -20, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} against {}", c.mine, c.reference));
        set_plain("wmid", 100.0f);
        set_plain("whigh", 100.0f);
        Profile mine = voice(), reference = voice();
        mine.side_db = c.mine;
        reference.side_db = c.reference;
        const std::string report = match(reference, mine);
        EXPECT_NEAR(plain("wmid"), c.width_after, 1e-3f);
        EXPECT_NEAR(plain("whigh"), c.width_after, 1e-3f);
        if (c.line.empty())
            EXPECT_EQ(report.find("Width"), std::string::npos) << report;
        else
            EXPECT_EQ(report, fmt::format("Matched to \"Ref\". {}. {}{}", CLOSE_TONE, c.line, CLOSING));
    }
}

TEST_F(ReferenceMatch, PartsSwitchedOffMoveNothingAndOneUndoRestoresEverything) {
    Profile mine = voice(), reference = voice();
    // Against the reference's 12, -40 and -20 these gaps are large enough to move all three parts,
    // so a part that stays still does so because it is switched off.
    mine.range_db = 20.0f;
    mine.tail_db = -50.0f;
    mine.side_db = -30.0f;
    reference.bands[14] += 16.0f;

    state_->match_parts = {false, false, false};
    const std::vector<float> others = everything_else();
    const std::string quiet = match(reference, mine, "My Take");
    EXPECT_EQ(everything_else(), others);
    EXPECT_EQ(quiet, fmt::format("Matched to \"My Take\". Tone: more mids 1.4 dB{}", CLOSING));

    // Taken after the first match, so the undo has to return to that state, with its Match EQ
    // gains, and not to the values the test began with.
    const std::vector<float> before = current_param_values(*state_);
    state_->match_parts = {true, true, true};
    const std::string all = match(reference, mine, "My Take");
    EXPECT_NE(all.find("Compression"), std::string::npos);
    EXPECT_NE(all.find("Reverb"), std::string::npos);
    EXPECT_NE(all.find("Width"), std::string::npos);
    EXPECT_EQ(state_->history.names.back(), "Reference Match: My Take");
    EXPECT_EQ(ask("undo"), "Undone: back one step (HISTORY shows every step).");
    EXPECT_EQ(current_param_values(*state_), before);
}

TEST_F(ReferenceMatch, DamagedProfileValuesMoveNothingToANonFiniteValue) {
    Profile reference = voice();
    reference.bands[3] = std::numeric_limits<float>::infinity();
    reference.bands[4] = -3e38f;
    // Bands 4 and 5 are finite, but the difference between them, 6e38, is beyond the float range.
    // Checking each input for infinity alone would miss this.
    reference.bands[5] = 3e38f;
    reference.range_db = std::numeric_limits<float>::quiet_NaN();
    reference.tail_db = 1e30f;
    reference.side_db = std::numeric_limits<float>::infinity();
    match(reference, voice());
    for (const EditorParam& e : state_->param_list.entries)
        ASSERT_TRUE(std::isfinite(e.ref.param->unmodulated_plain())) << e.id;
}

}  // namespace
}  // namespace keld::test_editor
