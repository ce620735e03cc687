#include "framework/param_list.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// CLAP ids are stored in host projects: these values must never change.
TEST(ParamList, ClapIdIsTimes31HashLow31Bits) {
    static_assert(fw::param_clap_id("in") == 105 * 31 + 110);
    struct Case {
        std::string_view id;
        std::uint32_t want;
    };
    constexpr std::array cases{
        Case{"", 0},
        Case{"in", 3365},
        Case{"gain", 3165055},
        Case{"hpan_3", 936380841},                     // full hash 3083864489: top bit cleared
        Case{"rack_slot_1_filter_cutoff", 156057389},  // wraps many times
        Case{"\xc3\xa9", 195 * 31 + 169},              // bytes taken unsigned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fw::param_clap_id(c.id), c.want);
    }
}

TEST(ParamList, CheckFindsDuplicatesAndCollisions) {
    fw::BoolParam p{{.name = "p"}};
    const fw::ParamList good{{"gain", &p, ""}, {"mode", &p, "Group"}};
    EXPECT_TRUE(fw::check_param_list(good).has_value());

    // "Aa" and "BB" share a hash: 65 * 31 + 97 == 66 * 31 + 66.
    ASSERT_EQ(fw::param_clap_id("Aa"), fw::param_clap_id("BB"));
    const fw::ParamList bad{{"Aa", &p, ""},   {"BB", &p, ""}, {"gain", &p, ""},
                            {"gain", &p, ""}, {"", &p, ""},   {"none", nullptr, ""}};
    const auto result = fw::check_param_list(bad);
    ASSERT_FALSE(result.has_value());
    for (const char* part :
         {"share a CLAP id", "\"gain\" appears twice", "empty id", "\"none\" has no parameter"})
        EXPECT_NE(result.error().find(part), std::string::npos) << part << " in " << result.error();
}

}  // namespace
