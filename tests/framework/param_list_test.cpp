#include "framework/param_list.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// CLAP ids are stored in host projects: these values must never change.
TEST(ParamList, ClapIdIsFnv1a32) {
    static_assert(fw::fnv1a32("") == 0x811c9dc5u);
    EXPECT_EQ(fw::fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(fw::fnv1a32("foobar"), 0xbf9cf968u);
    EXPECT_EQ(fw::param_clap_id("gain"), fw::fnv1a32("gain"));
}

TEST(ParamList, CheckFindsDuplicatesAndCollisions) {
    fw::BoolParam p{{.name = "p"}};
    const fw::ParamList good{{"gain", &p, ""}, {"mode", &p, "Group"}};
    EXPECT_TRUE(fw::check_param_list(good).has_value());

    // "costarring" and "liquid" are a known FNV-1a 32 collision.
    ASSERT_EQ(fw::fnv1a32("costarring"), fw::fnv1a32("liquid"));
    const fw::ParamList bad{{"costarring", &p, ""}, {"liquid", &p, ""}, {"gain", &p, ""},
                            {"gain", &p, ""},       {"", &p, ""},       {"none", nullptr, ""}};
    const auto result = fw::check_param_list(bad);
    ASSERT_FALSE(result.has_value());
    for (const char* part :
         {"share a CLAP id", "\"gain\" appears twice", "empty id", "\"none\" has no parameter"})
        EXPECT_NE(result.error().find(part), std::string::npos) << part << " in " << result.error();
}

}  // namespace
