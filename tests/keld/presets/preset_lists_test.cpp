#include "keld/presets/preset_lists.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

namespace keld {
namespace {

TEST(PresetLists, FavoriteNamesTakeTheCurrentNameOfALegacyNameInAnyCase) {
    const std::vector<std::string> names{"oRLA quennick STYLE", "Orla Quennick", "Aussie Hard Rock Scream",
                                         ""};
    EXPECT_EQ(migrate_favorite_names(names),
              (std::vector<std::string>{"Aussie Hard Rock Scream", "Orla Quennick", "Aussie Hard Rock Scream",
                                        ""}));
}

TEST(PresetLists, DistanceDropsTheCurrentNameAndUsesTheCommonPositions) {
    const std::vector<PresetCandidate> candidates{
        {"Here", "same name", {9.0f, 9.0f}},
        {"A", "first", {3.0f, 4.0f}},
        {"B", "longer", {0.0f, 0.0f, 100.0f}},  // only the positions both have count
        {"C", "empty", {}},
        {"here", "case differs", {0.0f, 1.0f}},
    };
    const std::array<float, 2> current{0.0f, 0.0f};
    const auto list = preset_distance_list(candidates, "Here", current);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[0].description, "first");
    EXPECT_FLOAT_EQ(list[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(list[1].distance, 0.0f);
    EXPECT_FLOAT_EQ(list[2].distance, 0.0f);
    EXPECT_EQ(list[3].name, "here");
    EXPECT_FLOAT_EQ(list[3].distance, 1.0f);
    EXPECT_FLOAT_EQ(preset_distance_list(candidates, "none", {})[1].distance, 0.0f);  // A against no values
}

TEST(PresetLists, AllNamesAreFactoryThenUserInTheirOrder) {
    const std::array<std::string_view, 2> factory{"Init", "Air"};
    std::vector<UserPreset> user(2);
    user[0].name = "zeta";
    user[1].name = "Air";
    EXPECT_EQ(all_preset_names(factory, user), (std::vector<std::string>{"Init", "Air", "zeta", "Air"}));
}

}  // namespace
}  // namespace keld
