#include "keld/stages/mic_models.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace keld {
namespace {

TEST(MicModels, RowsKeepTheStoredNumbering) {
    const auto rows = mic_models();
    EXPECT_EQ(rows.size(), 939u);
    EXPECT_EQ(rows[0].brand, "Advanced Audio");
    EXPECT_EQ(rows[0].model, "CM28");
    EXPECT_EQ(rows[7].brand, "AEA");  // database index 8
    EXPECT_EQ(rows[7].model, "KU4");
    EXPECT_EQ(rows[938].brand, "Zoom");
    EXPECT_EQ(rows[938].model, "ZSG-1");
}

TEST(MicModels, SeventyTwoBrandsEachInOneRun) {
    const auto rows = mic_models();
    std::set<std::string_view> seen{rows[0].brand};
    std::size_t runs = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].brand == rows[i - 1].brand) continue;
        ++runs;
        EXPECT_TRUE(seen.insert(rows[i].brand).second) << rows[i].brand << " at row " << i + 1;
    }
    EXPECT_EQ(runs, 72u);
}

TEST(MicModels, FindMicComparesBothTextsIgnoringAsciiCase) {
    EXPECT_EQ(find_mic("Advanced Audio", "CM28"), 1u);
    EXPECT_EQ(find_mic("aea", "ku4"), 8u);
    EXPECT_EQ(find_mic("SHURE", "sm7b"), 817u);
    EXPECT_EQ(find_mic("DPA", "d:facto 4018V"), find_mic("dpa", "D:FACTO 4018v"));
    EXPECT_TRUE(find_mic("DPA", "d:facto 4018V").has_value());
    EXPECT_FALSE(find_mic("Shure", "SM7B "));
    EXPECT_EQ(find_mic("Shure", "SM7"), 816u);  // whole texts: "SM7" is not "SM7B"
    EXPECT_FALSE(find_mic("Nobody", "SM7B"));
    EXPECT_FALSE(find_mic("", ""));
}

TEST(MicModels, ChoiceTextCoversGenericDatabaseAndEmptySlots) {
    EXPECT_EQ(mic_choice_text(0), "generic pick");
    EXPECT_EQ(mic_choice_text(std::numeric_limits<std::int32_t>::min()), "generic pick");
    EXPECT_EQ(mic_choice_text(1), "Advanced Audio CM28");
    EXPECT_EQ(mic_choice_text(939), "Zoom ZSG-1");
    EXPECT_EQ(mic_choice_text(940), "slot 940 (empty)");
    EXPECT_EQ(mic_choice_text(4095), "slot 4095 (empty)");
}

}  // namespace
}  // namespace keld
