/*
 * Exercises the byte list that stores the order of the processing sections. Stored bytes of any
 * length pass through normalization, which upgrades shorter old lists and falls back to the
 * default for whatever is not a valid permutation. The other functions turn an order into text,
 * find the EQ latency ahead of a section, and tell whether pitch edit stands away from tune.
 */
#include "keld/records/section_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An old list of eleven gains 12 directly behind 3 and 13 directly behind 4, wherever those stand:
// {4, 3, 0, ...} becomes {4, 13, 3, 12, 0, ...}. A list of twelve that already has 12 gains only
// 13. The result must then be a permutation of 0 to 10, 12 and 13, or the default replaces it.
TEST(NormalizeOrder, UpgradesOldOrdersAndRejectsInvalidOnes) {
    struct Case {
        const char* name;
        Bytes stored;
        ChainOrder want;
    };
    const std::vector<Case> cases{
        {"empty", {}, DEFAULT_ORDER},
        {"13 bytes with a repeat", {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 9}, DEFAULT_ORDER},
        {"13 bytes holding 11", {0, 1, 2, 3, 11, 4, 13, 5, 6, 7, 8, 9, 10}, DEFAULT_ORDER},
        {"13 bytes holding 14", {0, 1, 2, 3, 14, 4, 13, 5, 6, 7, 8, 9, 10}, DEFAULT_ORDER},
        {"14 bytes", {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10, 10}, DEFAULT_ORDER},
        {"all zero", Bytes(13, 0), DEFAULT_ORDER},
        {"eleven sections 0..10",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10}},
        {"eleven sections, tone first",
         {4, 3, 0, 1, 2, 5, 6, 7, 8, 9, 10},
         {4, 13, 3, 12, 0, 1, 2, 5, 6, 7, 8, 9, 10}},
        // Keld arp is appended, but without tone the list stays invalid.
        {"twelve without tone", {0, 1, 2, 3, 12, 5, 6, 7, 8, 9, 10, 11}, DEFAULT_ORDER},
        {"twelve with tone last",
         {0, 1, 2, 3, 12, 5, 6, 7, 8, 9, 10, 4},
         {0, 1, 2, 3, 12, 5, 6, 7, 8, 9, 10, 4, 13}},
        {"twelve holding 12 and 13", {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9}, DEFAULT_ORDER},
        {"valid permutation kept",
         {10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0},
         {10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChainOrder got = normalize_order(c.stored);
        EXPECT_EQ(got, c.want);
        // Callers can rely on a valid order for every input, including an empty one.
        EXPECT_TRUE(is_valid_order(got));
    }
}

TEST(OrderText, NamesEverySectionAndEndsWithLimiter) {
    // An empty list is read as the default order. The limiter has no byte in the list and is
    // appended to the text, so no stored order can move it.
    EXPECT_EQ(order_text({}),
              "cleanup > EQ > dynamics > tune + harmony > pitch edit > tone > keld arp > FX > rack > "
              "doubler > delay > reverb > imager > limiter");
    const Bytes reversed{10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0};
    const std::string text = order_text(reversed);
    EXPECT_TRUE(text.starts_with("imager > reverb"));
    EXPECT_TRUE(text.ends_with("EQ > cleanup > limiter"));
}

TEST(EqLatencyBefore, CountsOnlyWhenLinearEqStandsAhead) {
    // EQ (1) stands behind tune (3) but ahead of the arp (13), so the same order gives 0 for one
    // section and 3072 for the other.
    const ChainOrder eq_after_tune{0, 2, 3, 12, 1, 4, 13, 5, 6, 7, 8, 9, 10};
    const ChainOrder invalid{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(eq_latency_before(true, DEFAULT_ORDER, section::TUNE), 3072u);
    EXPECT_EQ(eq_latency_before(true, eq_after_tune, section::TUNE), 0u);
    EXPECT_EQ(eq_latency_before(true, eq_after_tune, section::ARP), 3072u);
    EXPECT_EQ(eq_latency_before(false, DEFAULT_ORDER, section::TUNE), 0u);
    EXPECT_EQ(eq_latency_before(true, DEFAULT_ORDER, section::EQ), 0u);
    EXPECT_EQ(eq_latency_before(true, DEFAULT_ORDER, section::HARMONY), 0u);  // not in any order
    EXPECT_EQ(eq_latency_before(true, invalid, section::TUNE), 3072u);        // read as the default
}

TEST(PitchEditApart, TrueUnlessDirectlyBehindTune) {
    EXPECT_FALSE(pitch_edit_apart(false, DEFAULT_ORDER));
    for (std::size_t to = 0; to < ORDER_LENGTH; ++to) {
        // The last 0 only fills the array to its length: twelve sections are read from it, and the
        // thirteenth place goes to pitch edit.
        ChainOrder order{0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10, 0};
        // Pitch edit moved to position `to`, the others keep their order.
        ChainOrder moved{};
        std::size_t from = 0;
        for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
            moved[i] = i == to ? section::PITCH_EDIT : order[from++];
        SCOPED_TRACE(to);
        ASSERT_TRUE(is_valid_order(moved));
        // Tune is at index 3 as long as pitch edit comes later, so only position 4 is directly
        // behind it. At position 3 pitch edit lands just ahead of tune, which counts as apart.
        EXPECT_EQ(pitch_edit_apart(false, moved), to != 4);
        EXPECT_FALSE(pitch_edit_apart(true, moved));
    }
}

}  // namespace
}  // namespace keld
