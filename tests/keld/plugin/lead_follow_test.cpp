// The follow rule of a backing instance: relative moves scaled by the amount, user moves shifting
// the base, clamping, restarts and the thresholds.
#include "keld/plugin/lead_follow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keld {
namespace {

FollowValues all(float v) {
    FollowValues a{};
    a.fill(v);
    return a;
}

TEST(LeadFollow, MovesByTheLeadsChangeScaledFromTheOwnStart) {
    FollowState s;
    FollowValues own = all(0.3f);
    EXPECT_FALSE(follow_lead_sound(s, true, 0.5f, own, all(0.5f))[0]) << "the first block records";
    FollowResult r = follow_lead_sound(s, true, 0.5f, own, all(0.7f));
    ASSERT_TRUE(r[0]);
    EXPECT_NEAR(*r[0], 0.4f, 1e-6) << "+0.2 at 50 % is +0.1";
    own = all(0.45f);  // the user moves the backing by +0.05
    r = follow_lead_sound(s, true, 0.5f, own, all(0.9f));
    EXPECT_NEAR(*r[5], 0.55f, 1e-6) << "base moved with the user, the lead's +0.2 more adds +0.1";

    own = all(0.55f);
    r = follow_lead_sound(s, true, 0.5f, own, all(0.9f));
    EXPECT_FALSE(r[0]) << "within 1e-6 of the value now: not written";
}

TEST(LeadFollow, ClampsRestartsAndSkipsMissingControls) {
    FollowState s;
    FollowValues own = all(0.9f);
    own[3] = NAN;
    (void)follow_lead_sound(s, true, 1.0f, own, all(0.2f));
    FollowResult r = follow_lead_sound(s, true, 1.0f, own, all(0.6f));
    EXPECT_EQ(*r[0], 1.0f) << "clamped";
    EXPECT_FALSE(r[3]) << "a control without a parameter";

    // The lead gone for a block: a new anchor, no jump.
    EXPECT_FALSE(follow_lead_sound(s, false, 1.0f, all(1.0f), all(0.6f))[0]);
    EXPECT_FALSE(follow_lead_sound(s, true, 1.0f, all(1.0f), all(0.1f))[0]);
    r = follow_lead_sound(s, true, 1.0f, all(1.0f), all(0.0f));
    EXPECT_NEAR(*r[0], 0.9f, 1e-6);

    FollowValues bad = all(0.1f);
    bad[11] = NAN;
    EXPECT_FALSE(follow_lead_sound(s, true, 1.0f, all(0.5f), bad)[0]);
    EXPECT_FALSE(s.started);
}

}  // namespace
}  // namespace keld
