/*
 * Checks the coach's step headers, numbered from 1 in the text but from 0 in the code, and a few
 * entries of the step table that the headers go with.
 */
#include "keld/assistant/coach_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace keld {
namespace {

constexpr std::string_view LISTEN_HINT = "(NEXT moves on \u00B7 STOP COACHING ends it)";
constexpr std::string_view FIX_HINT =
    "Say \"fix it\" or press DO IT FOR ME \u00B7 NEXT moves on \u00B7 STOP COACHING ends it.";

TEST(CoachSteps, HeadersCarryTheStepNumberTitleTextAndHint) {
    EXPECT_TRUE(
        coach_step_header(0).starts_with("COACH \u00B7 step 1 of 8: Your voice and your level\nSing a "));
    EXPECT_TRUE(coach_step_header(0).ends_with(std::string("\n") + std::string(LISTEN_HINT)));
    // Step 0 is left out because it ends with the listening hint and has no changes to offer. The
    // text of the others must end in a full stop before the hint.
    for (std::size_t n = 1; n < COACH_STEP_COUNT; ++n)
        EXPECT_TRUE(coach_step_header(n).ends_with(std::string(".\n") + std::string(FIX_HINT))) << n;
    EXPECT_TRUE(
        coach_step_header(7).starts_with("COACH \u00B7 step 8 of 8: Loudness and safety\nLast: the output."));
    EXPECT_EQ(coach_steps[7].tab, COACH_NO_TAB);
    EXPECT_TRUE(coach_steps[0].changes.empty());
    // Stops the test here if the list is shorter, since entries 0 and 4 are read next.
    ASSERT_EQ(coach_steps[5].changes.size(), 9u);
    EXPECT_EQ(coach_steps[5].changes[0].id, "dly_on");
    EXPECT_EQ(coach_steps[5].changes[4].id, "rev_on");
}

}  // namespace
}  // namespace keld
