/*
 * Pins the microphone table and the code that looks rows up, names them and turns their response
 * texts into curves. Rows sit in the array from 0, while find_mic, mic_choice_text and the `db`
 * field of a choice count from 1 and keep 0 for a generic pick. Some tests walk the whole table to
 * check rules that each row must meet, and others fix single values by hand. An edit to the table
 * therefore has to keep both the row order and the totals counted here.
 */
#include "keld/records/mic_models.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "keld/stages/mic/mic_curves.h"

namespace keld {
namespace {

// A row inserted in the middle would shift the number of each row after it, so both ends and the
// size are fixed.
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
        // Inserting fails when a brand comes back after another one: A A B A makes three runs, and
        // the third is reported.
        EXPECT_TRUE(seen.insert(rows[i].brand).second) << rows[i].brand << " at row " << i + 1;
    }
    EXPECT_EQ(runs, 72u);
}

TEST(MicModels, FindMicComparesBothTextsIgnoringAsciiCase) {
    EXPECT_EQ(find_mic("Advanced Audio", "CM28"), 1u);
    EXPECT_EQ(find_mic("aea", "ku4"), 8u);
    EXPECT_EQ(find_mic("SHURE", "sm7b"), 817u);
    EXPECT_EQ(find_mic("DPA", "d:facto 4018V"), find_mic("dpa", "D:FACTO 4018v"));
    // Two failed lookups would also compare equal above, so this shows that the row is really
    // found.
    EXPECT_TRUE(find_mic("DPA", "d:facto 4018V").has_value());
    EXPECT_FALSE(find_mic("Shure", "SM7B "));
    EXPECT_EQ(find_mic("Shure", "SM7"), 816u);  // whole texts: "SM7" is not "SM7B"
    EXPECT_FALSE(find_mic("Nobody", "SM7B"));
    EXPECT_FALSE(find_mic("", ""));
}

TEST(MicModels, ChoiceTextCoversGenericDatabaseAndEmptySlots) {
    EXPECT_EQ(mic_choice_text(0), "generic pick");
    // Negative numbers count as generic too, down to the smallest one.
    EXPECT_EQ(mic_choice_text(std::numeric_limits<std::int32_t>::min()), "generic pick");
    EXPECT_EQ(mic_choice_text(1), "Advanced Audio CM28");
    EXPECT_EQ(mic_choice_text(939), "Zoom ZSG-1");
    EXPECT_EQ(mic_choice_text(940), "slot 940 (empty)");
    EXPECT_EQ(mic_choice_text(4095), "slot 4095 (empty)");
}

// The response text of a curve, as the table's script writes it.
std::string encode(const MicCurve& curve) {
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Half-dB steps from -16 dB: -16 gives index 0 or "A", 0 dB gives 32 or "g", and +15.5 gives
    // 63 or "/". The clamp comes before the cast because a negative float has no defined
    // conversion to an unsigned type.
    for (const float db : curve)
        text += ALPHABET[static_cast<std::size_t>(
            std::clamp(std::floor((db + 16.0f) * 2.0f + 0.5f), 0.0f, 63.0f))];
    return text;
}

TEST(MicDatabase, EveryRowDecodesAndTheCountsHold) {
    const auto rows = mic_models();
    std::array<std::size_t, 3> kinds{};
    std::size_t rows_with_variants = 0, variants = 0;
    const std::set<std::string_view> patterns{"omni",          "cardioid",      "wide cardioid",
                                              "hypercardioid", "supercardioid", "figure-8",
                                              "subcardioid",   "shotgun",       "half-cardioid"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MicModel& row = rows[i];
        SCOPED_TRACE(fmt::format("row {}: {} {}", i + 1, row.brand, row.model));
        // Fatal checks, since the type and the class are used as array indices just below.
        ASSERT_LE(row.type, 2);
        ++kinds[row.type];
        ASSERT_LT(row.mic_class, MIC_CLASS_COUNT);
        const auto curve = decode_mic_response(row.response);
        ASSERT_TRUE(curve.has_value());
        // Without measurements, a row's response is its class curve (row 1's is given).
        if (i != 0) {
            // The texts are compared rather than the curves, so both sides are rounded to the same
            // half-dB steps.
            EXPECT_EQ(row.response, encode(points_curve(MIC_CLASSES[row.mic_class].points.view())));
        }
        // Cuts the list at each " / ": "omni / cardioid" is cut at 4 and goes on from 7. The last
        // name leaves an empty view, which ends the loop, and a row without a pattern text skips
        // it.
        for (std::string_view polar = row.polar; !polar.empty();) {
            const auto cut = polar.find(" / ");
            EXPECT_TRUE(patterns.contains(polar.substr(0, cut))) << row.polar;
            polar = cut == std::string_view::npos ? std::string_view{} : polar.substr(cut + 3);
        }
        if (!row.variants.empty()) ++rows_with_variants;
        variants += row.variants.size();
        // A row has several variants exactly when its pattern text lists several patterns.
        EXPECT_EQ(row.variants.size() > 1, row.polar.find(" / ") != std::string_view::npos);
        for (const MicVariant& v : row.variants) {
            EXPECT_TRUE(variant_pattern_factor(v.name).has_value()) << v.name;
            EXPECT_TRUE(decode_mic_response(v.response).has_value());
        }
        // Nothing is known for certain about the specifications.
        EXPECT_TRUE(std::isnan(row.spec.self_noise_dba));
        EXPECT_TRUE(std::isnan(row.spec.sensitivity_dbv));
    }
    // The three kinds add up to the 939 rows.
    EXPECT_EQ(kinds, (std::array<std::size_t, 3>{648, 240, 51}));
    EXPECT_EQ(rows_with_variants, 56u);
    EXPECT_EQ(variants, 189u);
}

TEST(MicDatabase, GivenRowsKeepTheirValues) {
    const MicModel& cm28 = mic_models()[0];
    EXPECT_EQ(cm28.polar, "omni / cardioid / wide cardioid / hypercardioid");
    EXPECT_EQ(cm28.type, 0);
    EXPECT_EQ(cm28.mic_class, 1);
    EXPECT_EQ(cm28.response, "....oqmkihhijihhfggffghhjmooom.");
    EXPECT_EQ(mic_variant_count(1), 4u);
    const MicModel& ku4 = mic_models()[7];
    EXPECT_EQ(ku4.polar, "supercardioid");
    EXPECT_EQ(ku4.type, 2);
    EXPECT_EQ(ku4.mic_class, 12);
    // 0 is the generic pick and 940 is one past the last row. Both must give no variants instead
    // of reading outside the table.
    EXPECT_EQ(mic_variant_count(0), 0u);
    EXPECT_EQ(mic_variant_count(940), 0u);
}

TEST(MicCurves, ResponseTextsDecodeWithEndsHeldOutward) {
    std::string text(31, '.');
    // A dot marks an unknown band. A text of dots alone has no value to hold outward, and a text
    // of the wrong length is refused as well.
    EXPECT_FALSE(decode_mic_response(text));
    EXPECT_FALSE(decode_mic_response("gggg"));
    text[3] = 'A';   // -16 dB, held down to 20 Hz
    text[10] = 'g';  // 0 dB; the gap before it keeps -16
    text[20] = '/';  // +15.5 dB, held up to 20 kHz
    const auto curve = decode_mic_response(text);
    ASSERT_TRUE(curve);
    for (std::size_t i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        // Gaps are held, not interpolated: bands 4 to 9 repeat band 3, and 11 to 19 repeat band
        // 10.
        EXPECT_EQ((*curve)[i], i < 10 ? -16.0f : i < 20 ? 0.0f : 15.5f);
    }
    const auto cm28 = decode_mic_response(mic_models()[0].response);
    ASSERT_TRUE(cm28);
    EXPECT_EQ((*cm28)[0], (*cm28)[4]);  // "o" held outward: +4 dB
    EXPECT_EQ((*cm28)[4], 4.0f);
    EXPECT_EQ((*cm28)[30], (*cm28)[29]);  // "m": +2 dB
}

TEST(MicCurves, GenericCurvesPeakWhereTheirPointsSay) {
    // "USB condenser": a +4 dB peak at 5 kHz over a -3 dB low shelf and a +2 dB high shelf.
    const MicCurve usb = mic_curve({.type = 1}, false).first;
    EXPECT_NEAR(usb[0], -3.0f, 0.1f);
    // Band 24 is the 5 kHz one. The high shelf already adds part of its 2 dB there, so the sum may
    // lie between 4 and 5 dB.
    EXPECT_NEAR(usb[24], 4.0f + 0.5f, 0.5f);
    EXPECT_EQ(mic_curve({.type = 0}, false).first, MicCurve{});
    EXPECT_EQ(mic_curve({.type = 99}, true), mic_curve({.type = 9}, true));  // clamped to the last row
    // The flag chooses between two generic lists, so type 2 means a different microphone in each,
    // with its own drive as the second value.
    EXPECT_EQ(mic_curve({.type = 2}, true).second, 0.15f);
    EXPECT_EQ(mic_curve({.type = 2}, false).second, 0.0f);
}

TEST(MicCurves, PatternFactors) {
    struct Case {
        std::string_view polar;
        float factor;
    };
    // The factors match the share A in the pattern A + (1 - A) cos θ: 1 for omni, 0.5 for
    // cardioid. In the mixed lists here the cardioid kind decides wherever it stands, letter case
    // is ignored, and an empty or unknown text counts as cardioid.
    for (const auto& c :
         {Case{"omni", 1.0f}, Case{"figure-8 / omni / cardioid", 0.5f}, Case{"Half-Cardioid", 0.5f},
          Case{"half-omni", 1.0f}, Case{"supercardioid", 0.37f}, Case{"shotgun", 0.4f},
          Case{"wide cardioid / figure-8", 0.7f}, Case{"", 0.5f}, Case{"stereo", 0.5f}}) {
        SCOPED_TRACE(c.polar);
        EXPECT_EQ(polar_pattern_factor(c.polar), c.factor);
    }
    EXPECT_EQ(variant_pattern_factor("Figure-8, pad -10 dB"), 0.0f);
    EXPECT_EQ(variant_pattern_factor(" wide cardioid"), 0.7f);
    // An unknown variant name gives no value, unlike an unknown pattern text, which falls back to
    // 0.5.
    EXPECT_FALSE(variant_pattern_factor("on axis (2010 one-sheet)"));
    // A row's variant decides only from variant 1 on.
    EXPECT_EQ(mic_pattern_factor({.db = 1, .sw = 0}, false), 0.5f);
    // For the same row, `sw` 0 takes the 0.5 of the whole pattern text, while 3 takes the factor
    // of that variant.
    EXPECT_EQ(mic_pattern_factor({.db = 1, .sw = 3}, false), 0.25f);
    EXPECT_EQ(mic_pattern_factor({.type = 6}, false), 1.0f);
    EXPECT_EQ(mic_pattern_factor({.type = 9}, true), 0.0f);
}

TEST(MicCurves, ShortNames) {
    EXPECT_EQ(mic_name(1, 0, false), "USB");
    EXPECT_EQ(mic_name(3, 0, false), "SM58");
    EXPECT_EQ(mic_name(6, 0, false), "Laptop");
    EXPECT_EQ(mic_name(1, 0, true), "U87");
    EXPECT_EQ(mic_name(0, 0, true), "None");
    // 940 has no row, so the generic type names the microphone, and 50 is clamped to the last
    // type. A number that has a row wins over the type, as 8 does below.
    EXPECT_EQ(mic_name(50, 940, false), "Lavalier");
    EXPECT_EQ(mic_name(0, 8, true), "KU4");
}

}  // namespace
}  // namespace keld
