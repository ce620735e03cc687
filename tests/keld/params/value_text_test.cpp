#include "keld/params/value_text.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include <fmt/format.h>

#include "keld/params/enum_text.h"

namespace keld {
namespace {

struct FloatCase {
    const char* what;
    std::string (*text)(float);
    float v;
    const char* want;
};

TEST(ValueText, FloatTextsRoundTiesToEvenAndKeepNegativeZero) {
    constexpr std::array cases{
        FloatCase{"fixed0 tie down to even", fixed0_text, 0.5f, "0"},
        FloatCase{"fixed0 tie up to even", fixed0_text, 1.5f, "2"},
        FloatCase{"fixed0 negative to zero", fixed0_text, -0.4f, "-0"},
        FloatCase{"fixed1", fixed1_text, 120.0f, "120.0"},
        // 0.25 is exact: the tie goes to the even digit.
        FloatCase{"fixed1 exact tie", fixed1_text, 0.25f, "0.2"},
        FloatCase{"fixed2", fixed2_text, 0.8f, "0.80"},
        FloatCase{"signed1 zero", signed1_text, 0.0f, "+0.0"},
        FloatCase{"signed1 negative zero", signed1_text, -0.0f, "-0.0"},
        FloatCase{"signed1 negative", signed1_text, -20.0f, "-20.0"},
        FloatCase{"signed0", signed0_text, 0.0f, "+0"},
        FloatCase{"signed0 negative", signed0_text, -24.0f, "-24"},
        FloatCase{"negated1 of 6", negated1_text, 6.0f, "-6.0"},
        FloatCase{"negated1 of 0 (busduck)", negated1_text, 0.0f, "-0.0"},
        FloatCase{"minus0 (grange)", minus0_text, 40.0f, "-40"},
        FloatCase{"plusminus0 (rdrng)", plusminus0_text, 6.0f, "\u00b16"},
        FloatCase{"unit_pct small", unit_pct_text, 0.004f, "0%"},
        FloatCase{"unit_pct half", unit_pct_text, 0.5f, "50%"},
        FloatCase{"reso_pct one percent sign", reso_pct_text, 50.0f, "reso 50%"},
        FloatCase{"ratio", ratio_text, 2.5f, "2.5:1"},
        FloatCase{"width", width_text, 100.0f, "W100"},
        FloatCase{"st", st_text, -6.0f, "-6.0 st"},
        FloatCase{"hz below 1000 rounds up", hz_text, 999.6f, "1000"},
        FloatCase{"hz at 1000", hz_text, 1000.0f, "1.0k"},
        FloatCase{"hz 2500", hz_text, 2500.0f, "2.5k"},
        FloatCase{"hz_fine", hz_fine_text, 2500.0f, "2.50k"},
        FloatCase{"ms below 10 rounds up", ms_text, 9.96f, "10.0"},
        FloatCase{"ms at 10", ms_text, 10.0f, "10"},
        FloatCase{"fine_coarse below 1", fine_coarse_text, 0.99f, "0.99"},
        FloatCase{"fine_coarse at 1", fine_coarse_text, 1.0f, "1.0"},
        FloatCase{"db_inf at -39.9", db_inf_text, -39.9f, "-inf"},
        FloatCase{"db_inf at -39.8", db_inf_text, -39.8f, "-39.8"},
        FloatCase{"db_off at -79.9", db_off_text, -79.9f, "Off"},
        FloatCase{"db_off at -79.8", db_off_text, -79.8f, "-80 dB"},
        FloatCase{"db_off at -40", db_off_text, -40.0f, "-40 dB"},
        FloatCase{"level_off at -60", level_off_text, -60.0f, "off"},
        FloatCase{"level_off at -6", level_off_text, -6.0f, "-6.0"},
        FloatCase{"knee hard", knee_text, 0.0f, "hard"},
        FloatCase{"knee 6", knee_text, 6.0f, "6.0 dB"},
        FloatCase{"hz_off at 20.5", hz_off_text, 20.5f, "Off"},
        FloatCase{"hz_off at 21", hz_off_text, 21.0f, "21 Hz"},
        FloatCase{"cutoff_open 16999", cutoff_open_text, 16999.0f, "17.0k"},
        FloatCase{"cutoff_open 17000", cutoff_open_text, 17000.0f, "open"},
        FloatCase{"cutoff_open 300", cutoff_open_text, 300.0f, "300"},
        FloatCase{"sglide 4.9", time_off_text, 4.9f, "off"},
        FloatCase{"sglide 5", time_off_text, 5.0f, "5 ms"},
        FloatCase{"sglide 999", time_off_text, 999.0f, "999 ms"},
        FloatCase{"sglide 1000", time_off_text, 1000.0f, "1.0 s"},
        FloatCase{"sglide 8000", time_off_text, 8000.0f, "8.0 s"},
        FloatCase{"auto_ms auto", auto_ms_text, 0.4f, "AUTO"},
        FloatCase{"auto_ms 120", auto_ms_text, 120.0f, "120 ms"},
        FloatCase{"cm off", cm_text, 0.0f, "off"},
        FloatCase{"cm 12", cm_text, 12.0f, "12 cm"},
        FloatCase{"st_off 0", st_off_text, 0.0f, "off"},
        FloatCase{"st_off 7", st_off_text, 7.0f, "+7 st"},
        FloatCase{"st_off -12", st_off_text, -12.0f, "-12 st"},
        FloatCase{"pan -0.4", pan_text, -0.4f, "C"},
        FloatCase{"pan -0.5", pan_text, -0.5f, "L0"},
        FloatCase{"pan -1 (snapped -0.5)", pan_text, -1.0f, "L1"},
        FloatCase{"pan 100", pan_text, 100.0f, "R100"},
        FloatCase{"pan -30", pan_text, -30.0f, "L30"},
        FloatCase{"height 30", height_text, 30.0f, "Up 30"},
        FloatCase{"height -30", height_text, -30.0f, "Down 30"},
        FloatCase{"front_back 100", front_back_text, 100.0f, "Front 100"},
        FloatCase{"front_back centre", front_back_text, 0.0f, "Side"},
        FloatCase{"dark_airy -40", dark_airy_text, -40.0f, "Dark 40"},
        FloatCase{"dark_airy 0.4", dark_airy_text, 0.4f, "Neutral"},
        FloatCase{"gender 0.9", gender_text, 0.9f, "Neutral"},
        FloatCase{"gender 1", gender_text, 1.0f, "Female 1"},
        FloatCase{"gender -30", gender_text, -30.0f, "Male 30"},
        FloatCase{"throat 0.5", short_long_text, 0.5f, "0"},
        FloatCase{"throat 30", short_long_text, 30.0f, "Long 30"},
        FloatCase{"nasal -30", less_more_text, -30.0f, "Less 30"},
        FloatCase{"sixteenths min", sixteenths_text, 1.0f / 6.0f, "1/64T"},
        FloatCase{"sixteenths max", sixteenths_text, 32.0f, "2 Bars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", c.what, c.v));
        EXPECT_EQ(c.text(c.v), c.want);
    }
}

struct IntCase {
    const char* what;
    std::string (*text)(std::int32_t);
    std::int32_t v;
    const char* want;
};

TEST(ValueText, IntegerTextsClampIntoTheirLists) {
    constexpr std::int32_t LOWEST = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGHEST = std::numeric_limits<std::int32_t>::max();
    constexpr std::array cases{
        IntCase{"octave 7 clamps up", octave_text, 7, "+2 Oct"},
        IntCase{"octave -9 clamps down", octave_text, -9, "-2 Oct"},
        IntCase{"octave 0", octave_text, 0, "0"},
        IntCase{"octave lowest i32", octave_text, LOWEST, "-2 Oct"},
        IntCase{"scale custom", scale_text, 10, "Custom"},
        IntCase{"scale 40 clamps to last", scale_text, 40, "Persian"},
        IntCase{"scale default", scale_text, 2, "Minor"},
        IntCase{"smooth_cut -1", smooth_cut_text, -1, "SMOOTH"},
        IntCase{"smooth_cut 1", smooth_cut_text, 1, "CUT"},
        IntCase{"motion speed last", motion_speed_text, 6, "1/4"},
        IntCase{"motion speed default", motion_speed_text, 2, "2 Bars"},
        IntCase{"room shape last", room_shape_text, 6, "Star"},
        IntCase{"bar division first", bar_division_text, 0, "4 Bars"},
        IntCase{"bar division arp rate low end", bar_division_text, 4, "1/2"},
        IntCase{"bar division arp rate default", bar_division_text, 13, "1/16"},
        IntCase{"bar division last", bar_division_text, 15, "1/32"},
        IntCase{"delay division first", delay_division_text, 0, "Slap"},
        IntCase{"delay division default", delay_division_text, 14, "1/4"},
        IntCase{"delay division last", delay_division_text, 19, "1 Bar"},
        IntCase{"chord last", chord_type_text, 21, "R&B Min11"},
        IntCase{"key 1", key_text, 1, "C#"},
        IntCase{"slope 3", slope_text, 3, "48 dB"},
        IntCase{"phrase rule 2", phrase_rule_text, 2, "Every 4th"},
        IntCase{"rack effect last", rack_effect_text, 32, "Vinyl & Tape Age"},
        IntCase{"harmony style last", harmony_style_text, 30, "Whisper Doubles"},
        IntCase{"my mic kind first", my_mic_kind_text, 0, "Not sure / flat"},
        IntCase{"setting 0", setting_text, 0, "default"},
        IntCase{"setting 1 shows 2", setting_text, 1, "setting 2"},
        IntCase{"setting 31 shows 32", setting_text, 31, "setting 32"},
        IntCase{"setting highest i32", setting_text, HIGHEST, "setting 2147483648"},
        IntCase{"int signed", int_signed_text, 0, "+0"},
        IntCase{"int signed negative", int_signed_text, -7, "-7"},
        IntCase{"mic list 0", mic_choice_param_text, 0, "generic pick"},
        IntCase{"mic list 1", mic_choice_param_text, 1, "Advanced Audio CM28"},
        IntCase{"mic list 940", mic_choice_param_text, 940, "slot 940 (empty)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", c.what, c.v));
        EXPECT_EQ(c.text(c.v), c.want);
    }
    EXPECT_EQ(scale_semitones_text(true), "Scale");
    EXPECT_EQ(scale_semitones_text(false), "Semitones");
}

TEST(ValueText, MatchBandTextHoldsItsBandFrequency) {
    EXPECT_EQ(match_band_text(250.0f)(1.5f), "250: +1.5");
    EXPECT_EQ(match_band_text(1500.0f)(1.5f), "1.5k: +1.5");
    EXPECT_EQ(match_band_text(1000.0f)(-0.04f), "1k: -0.0");
}

struct ParseCase {
    const char* text;
    std::optional<float> want;
};

TEST(ValueText, PanParseReadsSideLettersAndRefusesBlanksAfterThem) {
    constexpr std::array cases{
        ParseCase{"c", 0.0f},    ParseCase{" C ", 0.0f},   ParseCase{"l30", -30.0f}, ParseCase{"L30", -30.0f},
        ParseCase{"R12", 12.0f}, ParseCase{"-15", -15.0f}, ParseCase{"R", {}},       ParseCase{"L 25", {}},
        ParseCase{"left", {}},   ParseCase{"", {}},        ParseCase{"CC", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("\"{}\"", c.text));
        EXPECT_EQ(pan_parse(c.text), c.want);
    }
}

TEST(ValueText, AutoMsParseReadsAutoAndStripsMs) {
    constexpr std::array cases{
        ParseCase{" AUTO ", 0.0f}, ParseCase{"a", 0.0f},     ParseCase{"120 MS", 120.0f},
        ParseCase{"15ms", 15.0f},  ParseCase{"7msms", 7.0f}, ParseCase{"fast", {}},
        ParseCase{"ms", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("\"{}\"", c.text));
        EXPECT_EQ(auto_ms_parse(c.text), c.want);
    }
}

TEST(ValueText, ReadersTakeBackWhatTheirTextsShow) {
    for (float v : {-100.0f, -30.0f, -1.0f, 0.0f, 0.4f, 12.0f, 100.0f}) {
        SCOPED_TRACE(fmt::format("pan {}", v));
        const auto back = pan_parse(pan_text(v));
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(*back, v, 0.5f);
    }
    for (float v : {0.0f, 0.4f, 1.0f, 120.0f, 500.0f}) {
        SCOPED_TRACE(fmt::format("auto ms {}", v));
        const auto back = auto_ms_parse(auto_ms_text(v));
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(*back, v, 0.5f);
    }
    for (const char* text : {"-40 dB", "-40", "40", " -40 db "}) {
        SCOPED_TRACE(fmt::format("cut \"{}\"", text));
        EXPECT_EQ(cut_amount_parse(text), 40.0f);
    }
    EXPECT_EQ(cut_amount_parse("-forty dB"), std::nullopt);
}

}  // namespace
}  // namespace keld
