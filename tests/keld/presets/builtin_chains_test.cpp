/*
 * Checks the built-in chain presets and the chains put together from a typed request. Both kinds
 * are ChainPreset values: a section order, plus section copies with their places, options and
 * parameter values, which refer to one another by kind and slot. The first tests compare the
 * preset list and some of its entries with exact data. The later ones pass sentences to
 * build_assist_chain and check which parts it picks, the order it chooses and how it numbers the
 * copies when several parts are joined.
 */
#include "keld/presets/builtin_chains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "keld/presets/assist_chain.h"

namespace keld {
namespace {

// The result refers into the list that was passed in, so that list has to be a named vector that
// outlives it, as in the callers here.
const ChainPreset& by_name(const std::vector<ChainPreset>& list, std::string_view name) {
    const auto it = std::ranges::find(list, name, &ChainPreset::name);
    EXPECT_NE(it, list.end()) << name;
    return *it;
}

TEST(BuiltinChains, TwelveOrdersMadeByMovesThenSixteenProChains) {
    const std::vector<ChainPreset> all = builtin_chains();
    ASSERT_EQ(all.size(), 28u);
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> order;
    };
    // Each order is the standard one with sections moved: Tune First brings 3 up behind 0, EQ Last
    // takes 1 to the end, and FX After Space puts 5 and 6 behind 7, 8 and 9.
    const std::array cases{
        Case{"Standard", {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10}},
        Case{"Tune First", {0, 3, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10}},
        Case{"FX After Space", {0, 1, 2, 3, 12, 4, 13, 7, 8, 9, 5, 6, 10}},
        Case{"EQ Last", {0, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10, 1}},
        Case{"Space Before Dynamics", {0, 1, 8, 9, 2, 3, 12, 4, 13, 5, 6, 7, 10}},
        Case{"PRO: Trap Lead Stack", {0, 2, 1, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(by_name(all, c.name).order, c.order);
    }
    // Position in the list decides the kind: indices 0 to 11 change the order and nothing else,
    // and 12 to 27 are PRO chains. Both kinds carry a full order of 13 sections.
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_EQ(all[i].order_only, i < 12);
        EXPECT_EQ(all[i].name.starts_with("PRO: "), i >= 12);
        EXPECT_EQ(all[i].order.size(), 13u);
        EXPECT_FALSE(all[i].desc.empty());
    }
    // The tail must equal pro_chains() element by element, in the same sequence.
    EXPECT_EQ(std::vector(all.begin() + 12, all.end()), pro_chains());
}

TEST(BuiltinChains, ProChainsNumberSlotsPerKindAndStoreOnlyOptionsThatDiffer) {
    const std::vector<ChainPreset> pros = pro_chains();
    const ChainPreset& ballad = by_name(pros, "PRO: Ballad Polish");
    // Each pair is a kind and a slot. Slots count from 0 within a kind, so the two EQs (kind 0)
    // are slots 0 and 1, while the compressor and the reverb each have slot 0.
    EXPECT_EQ(ballad.tabs, (std::vector<SectionCopy>{{1, 0}, {0, 0}, {0, 1}, {6, 0}}));
    // The same kind and slot pairs return here with a place as the third number. Copies can share
    // a place, as both EQs do at 4.
    EXPECT_EQ(ballad.at, (std::vector<SectionCopyAt>{{1, 0, 2}, {0, 0, 4}, {0, 1, 4}, {6, 0, 8}}));
    ASSERT_EQ(ballad.opts.size(), 2u);  // the two following EQs; the compressor and reverb are plain
    // An option entry is a tuple whose third element is the CopyOpt. Fields that aren't named in
    // the expected value must be at their defaults.
    EXPECT_EQ(std::get<2>(ballad.opts[1]), (CopyOpt{.follow = 3, .thresh = 67}));
    EXPECT_EQ(ballad.vals.back(), (ChainValue{6, 0, "rdamp", 25}));
    // The second EQ's band values carry its own slot.
    EXPECT_TRUE(std::ranges::find(ballad.vals, ChainValue{0, 1, "f_11", 10000}) != ballad.vals.end());

    const ChainPreset& ny = by_name(pros, "PRO: NY Parallel Compression");
    ASSERT_EQ(ny.opts.size(), 1u);
    EXPECT_TRUE(std::get<2>(ny.opts[0]).parallel);
    // The level is a linear factor, so -8 dB is stored as about 0.398.
    EXPECT_NEAR(20 * std::log10(std::get<2>(ny.opts[0]).level), -8.0, 1e-4);

    // The band number becomes the suffix of each value's name, so band 6 gives on_6 to q_6. The
    // EQ's own switch, eq_on, comes first and has no suffix.
    const auto eq = eq_band_values(std::array{EqBandSpec{6, 0, 3500, -4, 2}});
    EXPECT_EQ(eq, (std::vector<std::pair<std::string, float>>{
                      {"eq_on", 1}, {"on_6", 1}, {"t_6", 0}, {"f_6", 3500}, {"g_6", -4}, {"q_6", 2}}));
}

TEST(AssistChain, RequestsPickAnOrderAndProChains) {
    struct Case {
        std::string_view request;
        std::optional<std::vector<std::string>> parts;  // none: no chain request
        std::vector<std::uint8_t> order;
        // The default lets the requests that give no chain leave out the order and the count.
        std::size_t copies = 0;
    };
    const std::vector<std::uint8_t> standard{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    const std::vector<std::uint8_t> comp_first{0, 2, 1, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    // A part that starts with "order:" sets the order and adds no copy, so the trap request has
    // two parts but one copy. A request that names no style gets the same parts as the radio one,
    // unless it asks for an order, as "tune first" does. The last three give nothing: the word
    // "chain" alone, a request without it, and a remark about an existing chain.
    const std::array cases{
        Case{"build me a radio chain",
             std::vector<std::string>{"Serial Compression", "De-Harsh When Belting", "Parallel Saturation"},
             standard, 3},
        Case{"make a hard trap chain",
             std::vector<std::string>{"order: Comp Before EQ", "NY Parallel Compression"}, comp_first, 1},
        Case{"Make a RAGE chain!",
             std::vector<std::string>{"order: Comp Before EQ", "NY Parallel Compression",
                                      "Parallel Grit (Mid)"},
             comp_first, 2},
        Case{"make me a warm airy ballad chain",
             std::vector<std::string>{"Serial Compression", "Parallel Saturation", "Wide Air (Side EQ)",
                                      "Plate + Hall"},
             standard, 4},
        Case{"build a chain with air on high notes", std::vector<std::string>{"High-Note Air"}, standard, 1},
        Case{"I want a chain",
             std::vector<std::string>{"Serial Compression", "De-Harsh When Belting", "Parallel Saturation"},
             standard, 3},
        Case{"I want a chain, tune first",
             std::vector<std::string>{"order: Tune First"},
             {0, 3, 1, 2, 12, 4, 13, 5, 6, 7, 8, 9, 10},
             0},
        Case{"chain", std::nullopt},
        Case{"build me something warm", std::nullopt},
        Case{"my chain sounds thin", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const auto got = build_assist_chain(c.request);
        // Whether there is a result is settled first, because the checks after the continue read
        // through both optionals.
        ASSERT_EQ(got.has_value(), c.parts.has_value());
        if (!got) continue;
        EXPECT_EQ(got->parts, *c.parts);
        EXPECT_EQ(got->chain.name, "ASSIST chain");
        EXPECT_EQ(got->chain.order, c.order);
        EXPECT_EQ(got->chain.tabs.size(), c.copies);
        // This holds even for the "tune first" request, which adds no copies.
        EXPECT_FALSE(got->chain.order_only);
    }
}

TEST(AssistChain, CopiesAreRenumberedAndAKindStopsAtFour) {
    // Four EQ pickers (sandwich, de-harsh, low notes, high notes) then Wide Air and Mid Presence
    // would be six EQs: the last two are left out.
    const auto got = build_assist_chain(
        "  build a sandwich chain, harsh, low notes, high notes, sparkle wide, presence  ");
    ASSERT_TRUE(got);
    // The description is the request with its outer spaces removed.
    EXPECT_EQ(got->chain.desc,
              "build a sandwich chain, harsh, low notes, high notes, sparkle wide, presence");
    // The parts come from separate chains, so their EQ slots have to be renumbered from 0 to 3 to
    // stay distinct.
    EXPECT_EQ(got->chain.tabs, (std::vector<SectionCopy>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    // A part that is left out must not be listed either.
    EXPECT_EQ(std::ranges::count(got->parts, std::string("Mid Presence")), 0);
    EXPECT_EQ(got->chain.at[3], (SectionCopyAt{0, 3, 4}));
    // Values have to follow their copy's new slot. One that belonged to a fifth or sixth EQ would
    // have slot 4 or 5.
    EXPECT_TRUE(std::ranges::all_of(got->chain.vals, [](const ChainValue& v) { return v.slot <= 3; }));
    // The same f_11 value has slot 1 in Ballad Polish, and here it has moved to slot 3 with the
    // fourth EQ.
    EXPECT_TRUE(std::ranges::find(got->chain.vals, ChainValue{0, 3, "f_11", 10000}) != got->chain.vals.end());
}

}  // namespace
}  // namespace keld
