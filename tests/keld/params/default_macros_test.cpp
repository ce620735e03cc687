#include "keld/params/default_macros.h"

#include <gtest/gtest.h>

#include <array>

namespace keld {
namespace {

TEST(DefaultMacros, EightNamedMacrosWithTwentySixTargets) {
    const auto macros = default_macros();
    constexpr std::array NAMES{"SPACE", "GRIT", "AIR", "TIGHT", "WIDTH", "ECHO", "MOTION", "LO-FI"};
    ASSERT_EQ(macros.size(), NAMES.size());
    std::size_t targets = 0;
    for (std::size_t i = 0; i < macros.size(); ++i) {
        EXPECT_EQ(macros[i].name, NAMES[i]);
        targets += macros[i].targets.size();
    }
    EXPECT_EQ(targets, 26u);
}

TEST(DefaultMacros, TargetsMayFallAsTheMacroRises) {
    const auto macros = default_macros();
    EXPECT_EQ(macros[3].targets[1], (MacroTarget{.id = "thr", .from = -16, .to = -30}));
    EXPECT_EQ(macros[7].targets[1], (MacroTarget{.id = "tilt", .from = 0, .to = -3}));
    EXPECT_EQ(macros[2].targets[1], (MacroTarget{.id = "pres", .from = 0, .to = 2.5f}));
    // Each call hands out its own copies.
    auto changed = default_macros();
    changed[0].name = "X";
    EXPECT_EQ(default_macros()[0].name, "SPACE");
}

}  // namespace
}  // namespace keld
