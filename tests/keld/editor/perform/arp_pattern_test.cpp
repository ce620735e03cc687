#include "keld/editor/perform/arp_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keld {
namespace {

TEST(ArpPattern, EachCharacterIsOneStep) {
    struct Case {
        const char* name;
        std::string_view pattern;
        std::vector<ArpStep> want;
    };
    const ArpStep plain{.on = true, .vel = 0.75f};
    const std::vector<Case> cases{
        {"empty", "", {}},
        {"accent then plain", "xooo", {{.on = true, .vel = 1.0f}, plain, plain, plain}},
        {"rest keeps level 0.8", ".", {{.on = false, .vel = 0.8f}}},
        {"hold and slide at 0.8",
         "tg",
         {{.on = true, .vel = 0.8f, .tie = true}, {.on = true, .vel = 0.8f, .glide = true}}},
        {"octaves at 0.85",
         "du",
         {{.on = true, .vel = 0.85f, .oct = -1}, {.on = true, .vel = 0.85f, .oct = 1}}},
        {"digit and capital are plain", "7O", {plain, plain}},
        {"accented letter is one plain step", "\xc3\xa9x", {plain, {.on = true, .vel = 1.0f}}},
        {"four-byte character is one step", "\xf0\x9f\x8e\xb5", {plain}},
        {"stray continuation byte counts alone", "\x80.", {plain, {.on = false, .vel = 0.8f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_arp_pattern(c.pattern), c.want);
        EXPECT_EQ(arp_pattern_length(c.pattern), c.want.size());
    }
}

TEST(ArpPattern, GridRepeatsThePatternUpTo32Steps) {
    const auto grid = arp_grid_from_pattern("xooo");
    ASSERT_EQ(grid.size(), 32u);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(grid[i].on);
        EXPECT_FLOAT_EQ(grid[i].vel, i % 4 == 0 ? 1.0f : 0.75f);
    }

    const auto climb = arp_grid_from_pattern("xoooxoooxooouuuu");
    for (std::size_t i = 12; i < 16; ++i) {
        EXPECT_EQ(climb[i].oct, 1) << i;
        EXPECT_FLOAT_EQ(climb[i].vel, 0.85f) << i;
    }

    // 12 + 12 + the first 8 characters.
    const std::string_view triplets = "xo.xoox.oxoo";
    const auto parsed = parse_arp_pattern(triplets);
    const auto filled = arp_grid_from_pattern(triplets);
    ASSERT_EQ(filled.size(), 32u);
    for (std::size_t i = 0; i < filled.size(); ++i) EXPECT_EQ(filled[i], parsed[i % 12]) << i;

    EXPECT_EQ(arp_grid_from_pattern(std::string(40, 'x')).size(), 40u);
}

TEST(ArpPattern, EmptyPatternGivesFillerSteps) {
    EXPECT_EQ(arp_grid_from_pattern(""), std::vector<ArpStep>(32, ARP_FILLER_STEP));
}

}  // namespace
}  // namespace keld
