// The instance link registry on a table of its own with an injected clock: claims, liveness,
// which lead a reader gets, publication's packing, and the peer lists.
#include "keld/plugin/link_registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace keld {
namespace {

struct Registry {
    std::unique_ptr<LinkSlots> slots = std::make_unique<LinkSlots>();
    PeerList peers;

    std::size_t lead(float level, float pair, std::uint8_t key, std::uint64_t now) {
        const std::size_t at = *link_registry_claim(*slots);
        LinkPublish p{.level = level, .level_pair = pair, .role = 1, .key = key};
        p.follow_values.fill(static_cast<float>(key) / 100.0f);
        p.key_note_map = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
        link_registry_publish(*slots, at, p, now);
        return at;
    }
};

TEST(LinkRegistry, TheLowerLeadGivesTheSettingsAndTheLouderLeadTheLevels) {
    Registry r;
    const std::size_t first = r.lead(0.2f, 0.3f, 4, 1000);
    r.lead(0.9f, 0.8f, 7, 1000);
    const LeadState s = link_registry_read_lead(*r.slots, std::nullopt, 1000);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.key, 4);
    EXPECT_EQ(s.number, first + 1);
    EXPECT_FLOAT_EQ(s.follow_values[0], 0.04f);
    EXPECT_EQ(s.key_note_map, (std::array<std::uint8_t, 12>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_FLOAT_EQ(s.level, 0.9f);
    EXPECT_FLOAT_EQ(s.level_pair, 0.8f);

    const LeadState own_excluded = link_registry_read_lead(*r.slots, first, 1000);
    EXPECT_EQ(own_excluded.key, 7) << "a reader never sees its own slot";
}

TEST(LinkRegistry, LivenessEndsAt1500MillisecondsAndNeedsAPublication) {
    struct Case {
        std::uint64_t stamp, now;
        bool live;
    };
    constexpr std::array cases{Case{1000, 2499, true}, Case{1000, 2500, false}, Case{3000, 1000, true},
                               Case{0, 0, true}};  // a stamp of 0 is stored as 1
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamp << " at " << c.now);
        Registry r;
        r.lead(0.5f, 0.5f, 1, c.stamp);
        EXPECT_EQ(link_registry_read_lead(*r.slots, std::nullopt, c.now).found, c.live);
    }
    Registry r;
    const std::size_t claimed = *link_registry_claim(*r.slots);
    r.slots->at(claimed).role.store(1);
    EXPECT_FALSE(link_slot_live(r.slots->at(claimed), 10)) << "claimed, never published";
}

TEST(LinkRegistry, The33rdInstanceGetsNoSlot) {
    Registry r;
    for (std::size_t i = 0; i < LINK_SLOT_COUNT; ++i) EXPECT_EQ(link_registry_claim(*r.slots), i);
    EXPECT_FALSE(link_registry_claim(*r.slots));
}

TEST(LinkRegistry, PeerListsAreServedOnlyFromLiveLeads) {
    Registry r;
    const std::size_t lead = r.lead(0.5f, 0.5f, 1, 100);
    link_registry_remove(r.peers, lead, {1, 2, 3});
    link_registry_remove(r.peers, lead, {4});  // replaces
    EXPECT_EQ(link_registry_peers(*r.slots, r.peers, std::nullopt, 200), (std::vector<std::uint64_t>{4}));
    EXPECT_FALSE(link_registry_peers(*r.slots, r.peers, lead, 200)) << "not its own";
    EXPECT_FALSE(link_registry_peers(*r.slots, r.peers, std::nullopt, 1600)) << "the lead went quiet";
}

}  // namespace
}  // namespace keld
