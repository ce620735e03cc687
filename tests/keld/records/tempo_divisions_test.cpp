/*
 * Pins the tables that link note division names, lengths in beats and parameter positions, along
 * with the lookups built on them. Names map to a position and lengths map back to a name, each
 * with a fallback when nothing matches. The last tests cover the slots that hold a tempo sync
 * choice per time parameter, which are addressed by index and so depend on a fixed order of ids.
 */
#include "keld/records/tempo_divisions.h"

#include <gtest/gtest.h>

#include <vector>

#include <fmt/format.h>

namespace keld {
namespace {

// A known name gives its row divided by 18: "1/4" is row 13 and "1/16" is row 7. Unknown names
// give 0.5, which is also a real position, so the result alone cannot show that a lookup failed.
TEST(TempoDivisions, DivisionValueIsTheRowPositionOrOneHalf) {
    struct Case {
        const char* name;
        float want;
    };
    constexpr std::array cases{
        Case{"1/8T", 0.5f},         Case{"1/64T", 0.0f},
        Case{"1 Bar", 1.0f},        Case{"1/64", 0.055555556f},
        Case{"1/4", 13.0f / 18.0f}, Case{"1/16", 7.0f / 18.0f},
        Case{"1/128", 0.5f},        Case{"", 0.5f},
        Case{"2 Bars", 0.5f},       Case{"1/8t", 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(division_value(c.name), c.want);
    }
}

TEST(TempoDivisions, NoteDivisionTableRunsByFamilyWithPositionsKOver18) {
    for (std::size_t k = 0; k < NOTE_DIVISIONS.size(); ++k)
        EXPECT_EQ(NOTE_DIVISIONS[k].position, static_cast<float>(k) / 18.0f) << NOTE_DIVISIONS[k].name;
    EXPECT_EQ(NOTE_DIVISIONS[0].beats, 0.041666668f);
    // Positions rise along the table but lengths do not, so a search by length cannot assume
    // sorted rows.
    EXPECT_GT(NOTE_DIVISIONS[2].beats, NOTE_DIVISIONS[3].beats);  // "1/64D" is longer than "1/32T"
}

TEST(TempoDivisions, DivisionNameNamesKnownLengthsAndFormatsTheRest) {
    struct Case {
        float sixteenths;
        const char* want;
    };
    // A length takes a name when it is within about 0.01 sixteenths of it: 1.009 is still "1/16"
    // while 1.011 is printed as a number.
    constexpr std::array cases{
        Case{0.505f, "1/32"},        Case{0.52f, "0.52/16"},     Case{7.0f, "7/16"},
        Case{31.0f, "31/16"},        Case{0.0f, "0.00/16"},      Case{5.0f, "5/16"},
        Case{2.5f, "2.5/16"},        Case{1.0f / 6.0f, "1/64T"}, Case{32.0f, "2 Bars"},
        Case{10.666667f, "1 Bar T"}, Case{24.0f, "1.5 Bar"},     Case{16.0f, "1 Bar"},
        Case{1.009f, "1/16"},        Case{1.011f, "1.01/16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}", c.sixteenths));
        EXPECT_EQ(division_name(c.sixteenths), c.want);
    }
}

TEST(TempoDivisions, DivisionListsCarryTheirLengths) {
    EXPECT_EQ(BAR_DIVISIONS[4].name, "1/2");
    EXPECT_EQ(BAR_DIVISIONS[4].beats, 2.0f);
    EXPECT_EQ(BAR_DIVISIONS[15].beats, 0.125f);
    EXPECT_EQ(DELAY_DIVISIONS[0].beats, 0.0f);
    EXPECT_EQ(DELAY_DIVISIONS[19].name, "1 Bar");
    EXPECT_EQ(MOTION_SPEEDS[6].name, "1/4");
    EXPECT_EQ(MOTION_SPEEDS[6].beats, 1.0f);
    EXPECT_EQ(MOTION_SPEEDS[5].beats, 64.0f);
}

TEST(TempoDivisions, MsSyncSlotsKeepTheLastEntryOfAnIdAndSkipOthers) {
    const std::vector<MsSyncEntry> entries{{"atk", 5}, {"foo", 3}, {"atk", 9}, {"trans", 0}, {"hdel_5", 4}};
    MsSyncSlots slots{};
    // The slots start with a stale value to show that the read overwrites all of them, including
    // those without an entry.
    slots.fill(7);
    read_ms_sync_slots(entries, slots);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        SCOPED_TRACE(MS_SYNC_SLOT_IDS[slot]);
        // The later "atk" entry wins, giving 9 in slot 11. A stored 0 in slot 20 is a real choice
        // and must stay distinct from -1, which marks a slot without an entry.
        const std::int32_t want = slot == 11 ? 9 : slot == 20 ? 0 : -1;
        EXPECT_EQ(slots[slot], want);
    }
}

TEST(TempoDivisions, MsSyncSlotIdsAreTheTimeParametersInSlotOrder) {
    EXPECT_EQ(MS_SYNC_SLOT_IDS[0], "rpre");
    EXPECT_EQ(MS_SYNC_SLOT_IDS[11], "atk");
    EXPECT_EQ(MS_SYNC_SLOT_IDS[17], "lrel");
    EXPECT_EQ(MS_SYNC_SLOT_IDS[20], "trans");
}

}  // namespace
}  // namespace keld
