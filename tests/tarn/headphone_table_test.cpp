// The shipped headphone table: size, order, bounds, sources and the rows given as they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "tarn/headphone_models.h"

namespace {

using tarn::HEADPHONE_MODELS;

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

TEST(HeadphoneTable, RowsAreOrderedByBrandThenModelIgnoringCase) {
    ASSERT_EQ(HEADPHONE_MODELS.size(), 645u);
    std::set<std::string> brands;
    for (std::size_t i = 1; i < HEADPHONE_MODELS.size(); ++i) {
        const auto& a = HEADPHONE_MODELS[i - 1];
        const auto& b = HEADPHONE_MODELS[i];
        SCOPED_TRACE(std::string(b.brand) + " " + std::string(b.model));
        const auto ka = std::pair{ascii_lower(a.brand), ascii_lower(a.model)};
        const auto kb = std::pair{ascii_lower(b.brand), ascii_lower(b.model)};
        EXPECT_LT(ka, kb);
        // Contiguous brands: a brand seen before must be the previous row's.
        if (a.brand != b.brand) {
            EXPECT_TRUE(brands.insert(std::string(b.brand)).second);
        }
    }
    brands.insert(std::string(HEADPHONE_MODELS[0].brand));
    EXPECT_EQ(brands.size(), 137u);
}

TEST(HeadphoneTable, GainsStayWithinTheirBoundsAndSourcesAreKnown) {
    const std::set<std::string_view> sources{"Pragmatic Audio", "Rtings (AutoEq)", "Earbench (AutoEq)"};
    for (const auto& row : HEADPHONE_MODELS) {
        SCOPED_TRACE(std::string(row.brand) + " " + std::string(row.model));
        EXPECT_TRUE(sources.contains(row.source));
        for (std::size_t i = 0; i < tarn::HEADPHONE_POINTS; ++i) {
            const int top = i <= 3 || i >= 56 ? 30 : 60;
            EXPECT_GE(row.gains[i], -120) << "index " << i;
            EXPECT_LE(row.gains[i], top) << "index " << i;
        }
    }
}

TEST(HeadphoneTable, TellingRowsKeepTheirGivenValues) {
    struct Case {
        std::size_t row;
        std::string_view brand, model, source;
        std::array<std::int16_t, 61> gains;
    };
    const std::array cases{
        Case{0, "1MORE", "SonoFlow", "Earbench (AutoEq)", {-28, -30, -31, -32, -34, -39, -46, -50, -50,
                                                           -50, -50, -50, -47, -41, -38, -35, -32, -30,
                                                           -28, -26, -23, -20, -19, -15, -10, -5,  1,
                                                           10,  20,  24,  23,  19,  9,   -5,  -18, -24,
                                                           -20, -15, -9,  -1,  17,  37,  47,  49,  45,
                                                           36,  22,  11,  13,  26,  24,  22,  50,  52,
                                                           56,  60,  30,  30,  30,  30,  30}},
        Case{5, "Aiaiai", "TMA-2 DJ", "Rtings (AutoEq)", {-30, -31, -33, -36, -41, -47, -53, -58, -64,
                                                          -69, -74, -77, -78, -78, -76, -75, -72, -71,
                                                          -73, -78, -83, -86, -86, -83, -77, -69, -60,
                                                          -50, -41, -34, -30, -28, -26, -21, -12, 4,
                                                          20,  39,  57,  60,  60,  60,  60,  60,  60,
                                                          54,  59,  60,  59,  35,  20,  13,  30,  34,
                                                          39,  38,  30,  30,  30,  30,  30}},
        Case{16, "AKG", "K371", "Pragmatic Audio", {-71, -72, -75, -77, -78, -79, -79, -78, -76, -71, -63,
                                                    -55, -50, -48, -47, -46, -44, -42, -38, -33, -28, -23,
                                                    -21, -19, -19, -17, -11, -3,  5,   8,   7,   3,   -3,
                                                    -8,  -10, -9,  -6,  -1,  4,   10,  16,  22,  26,  29,
                                                    35,  40,  35,  28,  23,  26,  14,  -6,  -6,  -11, -9,
                                                    6,   25,  30,  30,  30,  30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto& row = HEADPHONE_MODELS[c.row];
        EXPECT_EQ(row.brand, c.brand);
        EXPECT_EQ(row.model, c.model);
        EXPECT_EQ(row.source, c.source);
        EXPECT_EQ(row.gains, c.gains);
    }
}

}  // namespace
