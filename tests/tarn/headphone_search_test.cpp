// Search over the headphone table: tokens, matching and ranking.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarn/headphone_search.h"

namespace {

using namespace tarn;

std::string name_of(std::size_t row) {
    return std::string(HEADPHONE_MODELS[row].brand) + " " + std::string(HEADPHONE_MODELS[row].model);
}

std::size_t row_named(std::string_view brand, std::string_view model) {
    for (std::size_t i = 0; i < HEADPHONE_MODELS.size(); ++i)
        if (HEADPHONE_MODELS[i].brand == brand && HEADPHONE_MODELS[i].model == model) return i;
    ADD_FAILURE() << "no row " << brand << " " << model;
    return 0;
}

TEST(HeadphoneSearch, TokensSplitAtUnicodeSpaceAndKeepOnlyLettersAndDigits) {
    struct Case {
        std::string_view query;
        std::vector<std::string> tokens;
    };
    const std::array cases{
        Case{"HD 600", {"hd", "600"}},
        Case{"  Sennheiser-HD600\t", {"sennheiserhd600"}},
        Case{"a\u00A0b\u3000c", {"a", "b", "c"}},  // no-break and ideographic space split
        Case{"\u212A371", {"k371"}},               // KELVIN SIGN lower-cases to k
        Case{"R\u00D8DE", {"rde"}},                // non-ASCII letters are dropped
        Case{"-- / ..", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query));
        EXPECT_EQ(query_tokens(c.query), c.tokens);
    }
    EXPECT_EQ(normalize_token("Ab-1 ?"), "Ab1");
}

TEST(HeadphoneSearch, ExactModelRanksFirstAndPrefixesBeforeOtherMatches) {
    const auto k371 = search_headphones("k371", 400);
    ASSERT_FALSE(k371.empty());
    EXPECT_EQ(k371.front(), row_named("AKG", "K371"));

    // Every AKG row matches "AKG"; rows whose brand-and-model starts with it rank 1, before
    // rows that only contain it.
    const auto akg = search_headphones("AKG", 400);
    for (std::size_t i = 0; i < HEADPHONE_MODELS.size(); ++i)
        if (HEADPHONE_MODELS[i].brand == "AKG") {
            EXPECT_NE(std::find(akg.begin(), akg.end(), i), akg.end()) << i;
        }
    EXPECT_TRUE(std::is_sorted(akg.begin(), akg.begin() + 33)) << "equal ranks keep table order";

    // dt770 finds rows that write the model with a space.
    const auto dt770 = search_headphones("dt770", 400);
    EXPECT_NE(std::find(dt770.begin(), dt770.end(), row_named("Beyerdynamic", "DT 770 M")), dt770.end());
}

TEST(HeadphoneSearch, TokensMatchInAnyOrderButRankByTheJoinedQuery) {
    const auto forward = search_headphones("hd 600", 400);
    const auto backward = search_headphones("600 hd", 400);
    auto a = forward, b = backward;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    const std::size_t hd600 = row_named("Sennheiser", "HD600");
    ASSERT_FALSE(forward.empty());
    EXPECT_EQ(forward.front(), hd600) << name_of(forward.front());  // "hd600" is the model: rank 0
    const auto hit =
        match_model(std::vector<std::string>{"600", "hd"}, "600hd", hd600, HEADPHONE_MODELS[hd600]);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rank, 2u);
}

TEST(HeadphoneSearch, BlankQueriesFindNothingAndTheLimitCuts) {
    EXPECT_TRUE(search_headphones("   ", 400).empty());
    EXPECT_TRUE(search_headphones("?!", 400).empty());
    EXPECT_TRUE(search_headphones("a", 0).empty());
    const auto all = search_headphones("e", 1000);  // most rows hold an e
    ASSERT_GT(all.size(), 400u);
    const auto cut = search_headphones("e", 400);
    ASSERT_EQ(cut.size(), 400u);
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), all.begin()));
}

}  // namespace
