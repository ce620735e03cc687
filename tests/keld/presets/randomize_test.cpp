#include "keld/presets/randomize.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "keld/presets/factory_preset.h"

namespace keld {
namespace {

TEST(Randomize, GeneratorWordsFromAZeroState) {
    // The MMIX step of 0 is its increment; the draws are xorshift (13, 7, 17) of it.
    const std::uint64_t start = random_lcg_step(0);
    EXPECT_EQ(start, 1442695040888963407ULL);
    EXPECT_EQ(random_lcg_step(2), (2 * 6364136223846793005ULL + 1442695040888963407ULL) | 1);
    EXPECT_EQ(random_draw(start), 6606277458613960077ULL);
    EXPECT_EQ(random_draw(random_draw(start)), 5930579628795661110ULL);
    // speed and human of the first nudge, from 0.5.
    EXPECT_NEAR(nudged_value(0.5f, random_draw(start)), 0.35231f, 1e-6f);
    EXPECT_NEAR(nudged_value(0.5f, random_draw(random_draw(start))), 0.3833f, 1e-6f);
}

TEST(Randomize, OffsetsStayInsideTheRange) {
    // u4 of 9999 is 0.9999, u6 of 999999 is 0.999999: the largest steps up; 0 the largest down.
    EXPECT_EQ(nudged_value(1.0f, 9999), 1.0f);
    EXPECT_EQ(nudged_value(0.0f, 0), 0.0f);
    EXPECT_EQ(jittered_value(1.0f, 999999), 1.0f);
    EXPECT_EQ(jittered_value(0.0f, 0), 0.0f);
    EXPECT_NEAR(jittered_value(0.5f, 0), 0.44f, 1e-6f);
    EXPECT_NEAR(nudged_value(0.5f, 0), 0.35f, 1e-6f);
}

TEST(Randomize, GenreDrawPicksTwoPresetsAndTwelveFlips) {
    // From state 0 with the 12 presets of RAP: A is the last, B the eighth.
    const GenreDraw d = genre_draw(0, 12);
    EXPECT_EQ(d.a, 11u);
    EXPECT_EQ(d.b, 7u);
    constexpr std::array<bool, 12> flips{true, false, true,  true, false, false,
                                         true, true,  false, true, false, false};
    EXPECT_EQ(d.from_b, flips);
    EXPECT_EQ(d.word, 7824631835293770686ULL);
    // One preset: both sides are it.
    EXPECT_EQ(genre_draw(0, 1).a, 0u);
    EXPECT_EQ(genre_draw(0, 1).b, 0u);
}

TEST(Randomize, EveryGenreFindsAllItsPresetsAndTwoDifferentOnes) {
    constexpr std::array<std::size_t, GENRE_COUNT> counts{12, 13, 6,  7,  16, 11, 6,  7, 6,
                                                          5,  5,  12, 12, 10, 10, 10, 9};
    for (std::size_t g = 0; g < GENRE_COUNT; ++g) {
        const GenreRecipe& r = GENRE_RECIPES[g];
        SCOPED_TRACE(std::string(r.genre));
        EXPECT_EQ(r.presets.size(), counts[g]);
        for (const std::string_view name : r.presets) {
            const FactoryPreset* preset = find_factory_preset(name);
            ASSERT_NE(preset, nullptr) << name;
            EXPECT_EQ(preset->name, name);  // the current name, not an old one
        }
        for (std::uint64_t state = 0; state < 300; ++state) {
            const GenreDraw d = genre_draw(state * 0x9E3779B97F4A7C15ULL, r.presets.size());
            EXPECT_NE(d.a, d.b);
            EXPECT_LT(d.b, r.presets.size());
        }
    }
}

TEST(Randomize, GenreTitlesAndChainNames) {
    struct Case {
        std::string_view word, title;
    };
    constexpr std::array titles{Case{"MELODIC", "Melodic"},   Case{"EDM", "Edm"}, Case{"R&B", "R&b"},
                                Case{"K-POP", "K-pop"},       Case{"/", "/"},     Case{"mIXED", "mixed"},
                                Case{"\u00C9TÉ", "\u00C9tÉ"}, Case{"", ""}};
    for (const Case& c : titles) EXPECT_EQ(genre_title(c.word), c.title) << c.word;
    constexpr std::array names{Case{"MELODIC TRAP", "Random Melodic Trap*"}, Case{"K-POP", "Random K-pop*"},
                               Case{"EDM / DANCE", "Random EDM / Dance*"}, Case{"R&B", "Random R&B*"},
                               Case{"ALT / GRUNGE", "Random Alt / Grunge*"}};
    for (const Case& c : names) EXPECT_EQ(random_chain_name(c.word), c.title) << c.word;
}

TEST(Randomize, NewChainsTouchOnlyTheTwelveSectionsSoundIds) {
    struct Case {
        std::string_view id;
        std::optional<std::size_t> section;
    };
    const std::array cases{
        Case{"thr", 2},
        Case{"speed", 3},
        Case{"dlyfb", 9},
        Case{"rsize", 10},
        Case{"hhum", 4},
        Case{"dblrnd", 8},
        Case{"pnrv", std::nullopt},
        Case{"wddl", std::nullopt},
        Case{"in", std::nullopt},
        Case{"x2_thr", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(genre_section_of(c.id), c.section) << c.id;
}

}  // namespace
}  // namespace keld
