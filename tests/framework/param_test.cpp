#include "framework/param.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace {

using fw::FloatRange;

TEST(FloatRange, MapsEveryKindAndRoundTrips) {
    struct Case {
        std::string_view name;
        FloatRange range;
        float plain, normalized;
    };
    const std::array cases{
        Case{"linear mid", FloatRange::linear(-12, 12), 0, 0.5f},
        Case{"linear min", FloatRange::linear(-12, 12), -12, 0},
        Case{"linear max", FloatRange::linear(-12, 12), 12, 1},
        Case{"skewed 0.5", FloatRange::skewed(0, 100, 0.5f), 25, 0.5f},
        Case{"skewed 2", FloatRange::skewed(0, 100, 2), 50, 0.25f},
        Case{"skewed edge", FloatRange::skewed(20, 20000, 0.25f), 20000, 1},
        Case{"symmetric centre", FloatRange::symmetric_skewed(0, 300, 1, 100), 100, 0.5f},
        Case{"symmetric low", FloatRange::symmetric_skewed(0, 300, 1, 100), 50, 0.25f},
        Case{"symmetric high", FloatRange::symmetric_skewed(0, 300, 1, 100), 200, 0.75f},
        Case{"symmetric skewed high", FloatRange::symmetric_skewed(0, 300, 2, 100), 200, 0.625f},
        Case{"symmetric skewed low", FloatRange::symmetric_skewed(0, 300, 2, 100), 50, 0.375f},
        Case{"symmetric min", FloatRange::symmetric_skewed(0, 300, 2, 100), 0, 0},
        Case{"reversed min", FloatRange::reversed(0, 10), 0, 1},
        Case{"reversed", FloatRange::reversed(0, 10), 7.5f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.range.normalize(c.plain), c.normalized, 1e-6f);
        EXPECT_NEAR(c.range.unnormalize(c.normalized), c.plain, 1e-4f * (c.range.max - c.range.min));
    }
}

TEST(FloatRange, ClampsOutsideValuesAndNaN) {
    const std::array ranges{FloatRange::linear(-1, 1), FloatRange::skewed(1, 20, 0.35355338f),
                            FloatRange::symmetric_skewed(0, 300, 1, 100), FloatRange::reversed(0, 10)};
    for (const auto& r : ranges) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        EXPECT_EQ(r.normalize(r.min - 5), r.normalize(r.min));
        EXPECT_EQ(r.normalize(r.max + 5), r.normalize(r.max));
        EXPECT_EQ(r.unnormalize(-1), r.unnormalize(0));
        EXPECT_EQ(r.unnormalize(2), r.unnormalize(1));
        for (float n : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
            const float plain = r.unnormalize(n);
            EXPECT_GE(plain, r.min);
            EXPECT_LE(plain, r.max);
            EXPECT_NEAR(r.normalize(plain), n, 1e-5f);
        }
        EXPECT_FALSE(std::isnan(r.normalize(std::numeric_limits<float>::quiet_NaN())));
        EXPECT_FALSE(std::isnan(r.unnormalize(std::numeric_limits<float>::quiet_NaN())));
    }
    // Degenerate shapes stay finite: no lower half, no span.
    const FloatRange no_lower_half = FloatRange::symmetric_skewed(0, 10, 0.5f, 0);
    EXPECT_EQ(no_lower_half.normalize(0), 0.5f);
    EXPECT_EQ(no_lower_half.unnormalize(0.2f), 0.0f);
    EXPECT_EQ(FloatRange::linear(3, 3).normalize(3), 0.0f);
    EXPECT_EQ(FloatRange::linear(3, 3).unnormalize(0.7f), 3.0f);
}

TEST(IntRange, RoundsHalvesAwayFromZero) {
    const fw::IntRange r{-3, 0};
    EXPECT_EQ(r.unnormalize(0.5f), -1);  // -3 + round(1.5)
    EXPECT_EQ((fw::IntRange{0, 3}.unnormalize(0.5f)), 2);
    EXPECT_EQ((fw::IntRange{0, 15}.unnormalize(1.0f)), 15);
    EXPECT_EQ(r.normalize(-9), 0.0f);
    for (int v = -3; v <= 0; ++v) EXPECT_EQ(r.unnormalize(r.normalize(v)), v);
    const fw::IntRange wide{INT32_MIN, INT32_MAX};
    EXPECT_EQ(wide.unnormalize(0), INT32_MIN);
    EXPECT_EQ(wide.unnormalize(1), INT32_MAX);
}

fw::FloatParam stepped(float min, float max, float step, float def = 0) {
    return fw::FloatParam{
        {.name = "p", .default_value = def, .range = FloatRange::linear(min, max), .step = step}};
}

TEST(FloatParam, StepSnapsFromZeroHalvesAwayThenClamps) {
    struct Case {
        std::string_view name;
        float min, max, step, plain, want;
    };
    constexpr std::array cases{
        Case{"tenth", -12, 12, 0.1f, 0.04f, 0.0f},
        Case{"half away from zero", -100, 100, 1, -0.5f, -1},
        Case{"half away positive", -100, 100, 1, 2.5f, 3},
        Case{"counted from zero", 3, 20, 5, 3, 5},
        Case{"clamped after snapping", 3, 19, 5, 19, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::FloatParam p = stepped(c.min, c.max, c.step);
        EXPECT_NEAR(p.normalized_to_plain(p.plain_to_normalized(c.plain)), c.want, 1e-5f);
    }
    fw::FloatParam p = stepped(0, 10, 0.5f);
    p.set_normalized(0.123f);  // 1.23 -> 1.0
    EXPECT_FLOAT_EQ(p.value(), 1.0f);
    EXPECT_FLOAT_EQ(p.unmodulated_normalized(), 0.1f);
    EXPECT_EQ(p.step_count(), 0u);  // floats are continuous for the host
}

TEST(FloatParam, ValueTextFollowsFunctionStepOrShortest) {
    struct Case {
        std::string_view name;
        fw::FloatSpec spec;
        float plain;
        std::string_view want;
    };
    const std::array cases{
        Case{"step 0.1", {.range = FloatRange::linear(-12, 12), .step = 0.1f, .unit = " dB"}, 0, "0.0 dB"},
        Case{"step 0.5", {.range = FloatRange::linear(0, 10), .step = 0.5f}, 2.5f, "2.5"},
        Case{"step 0.01", {.range = FloatRange::linear(0, 10), .step = 0.01f}, 1, "1.00"},
        Case{"step 1", {.range = FloatRange::linear(0, 300), .step = 1.0f, .unit = "%"}, 100, "100%"},
        Case{"shortest", {.range = FloatRange::linear(0, 1000), .unit = " Hz"}, 440, "440 Hz"},
        Case{"shortest fraction", {.range = FloatRange::linear(0, 1)}, 0.1f, "0.1"},
        Case{"function and unit",
             {.range = FloatRange::linear(-40, 0),
              .unit = " dB",
              .to_text = [](float v) { return v <= -39.9f ? std::string("-inf") : std::to_string(int(v)); }},
             -40,
             "-inf dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::FloatParam p{c.spec};
        EXPECT_EQ(p.value_text(c.plain), c.want);
        EXPECT_EQ(p.normalized_to_text(p.plain_to_normalized(c.plain)), c.want);
    }
}

TEST(FloatParam, TextParsesAfterTrimAndUnitStrip) {
    const fw::FloatParam db{{.range = FloatRange::linear(-12, 12), .step = 0.1f, .unit = " dB"}};
    struct Case {
        std::string_view text;
        std::optional<float> plain;
    };
    const std::array cases{Case{" -6.5 dB ", -6.5f}, Case{"3 dB dB", 3.0f},     Case{"+2", 2.0f},
                           Case{"100", 12.0f},       Case{"5dB", std::nullopt}, Case{"abc", std::nullopt},
                           Case{"", std::nullopt},   Case{"nan", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto n = db.text_to_normalized(c.text);
        ASSERT_EQ(n.has_value(), c.plain.has_value());
        if (n) {
            EXPECT_NEAR(db.normalized_to_plain(*n), *c.plain, 1e-5f);
        }
    }
    // Round trip of every value text through the parser.
    for (float n : {0.0f, 0.3f, 0.77f, 1.0f}) {
        const auto back = db.text_to_normalized(db.normalized_to_text(n));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(db.normalized_to_text(*back), db.normalized_to_text(n));
    }
    const fw::FloatParam shortest{{.range = FloatRange::skewed(20, 20000, 0.25f), .unit = " Hz"}};
    for (float n : {0.0f, 0.123f, 0.5f, 0.999f}) {
        const float plain = shortest.normalized_to_plain(n);
        const auto back = shortest.text_to_normalized(shortest.value_text(plain));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(shortest.normalized_to_plain(*back), plain) << shortest.value_text(plain);
    }
    // A text-to-value function sees the trimmed text and may refuse.
    std::string seen;
    const fw::FloatParam custom{
        {.range = FloatRange::linear(-100, 100), .from_text = [&seen](std::string_view t) {
             seen = t;
             return t == "C" ? std::optional<float>(0.0f) : std::nullopt;
         }}};
    EXPECT_EQ(custom.text_to_normalized("  C "), 0.5f);
    EXPECT_EQ(seen, "C");
    EXPECT_FALSE(custom.text_to_normalized("twelve").has_value());
    // What the parameter shows itself reads back, whatever the function says of it.
    EXPECT_EQ(custom.text_to_normalized("12"), custom.plain_to_normalized(12.0f));
}

std::string to_upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Texts a parameter shows read back as a value that shows them: a word at an end, a number with
// a side word, a thousands "k", a percent of a fraction, in any case; other texts are refused.
TEST(FloatParam, ShownTextsReadBack) {
    const fw::FloatParam pan{{.range = FloatRange::linear(-1, 1), .step = 0.01f, .to_text = [](float v) {
                                  const int n = static_cast<int>(std::lround(std::fabs(v) * 100.0f));
                                  return n == 0 ? std::string("C") : (v < 0 ? "L" : "R") + std::to_string(n);
                              }}};
    const fw::FloatParam hz{{.range = FloatRange::linear(20, 20000), .to_text = [](float v) {
                                 return v >= 1000 ? fmt::format("{:.1f}k Hz", v / 1000)
                                                  : fmt::format("{:.0f} Hz", v);
                             }}};
    const fw::FloatParam gate{{.range = FloatRange::linear(-80, -20), .to_text = [](float v) {
                                   return v <= -80 ? std::string("Off") : fmt::format("{:.0f} dB", v);
                               }}};
    struct Case {
        const fw::FloatParam& param;
        float plain;
    };
    for (const Case& c : {Case{pan, -0.5f}, Case{pan, 0.0f}, Case{pan, 0.25f}, Case{hz, 1250.0f},
                          Case{hz, 440.0f}, Case{gate, -80.0f}, Case{gate, -50.0f}}) {
        const std::string shown = c.param.value_text(c.plain);
        SCOPED_TRACE(shown);
        for (const std::string& typed : {shown, to_upper(shown)}) {
            const auto back = c.param.text_to_normalized(typed);
            ASSERT_TRUE(back.has_value()) << typed;
            EXPECT_EQ(c.param.normalized_to_text(*back), shown) << typed;
        }
    }
    EXPECT_FALSE(pan.text_to_normalized("L 50").has_value());
    EXPECT_FALSE(hz.text_to_normalized("loud").has_value());
}

TEST(IntAndBoolParam, TextsAndParsing) {
    const fw::IntParam mode{{.name = "Mode", .default_value = 1, .range = {0, 3}}};
    EXPECT_EQ(mode.value(), 1);
    EXPECT_EQ(mode.step_count(), 3u);
    EXPECT_EQ(mode.value_text(2), "2");
    EXPECT_EQ(mode.text_to_normalized(" 3 "), 1.0f);
    EXPECT_EQ(mode.text_to_normalized("9"), 1.0f);  // clamped
    EXPECT_FALSE(mode.text_to_normalized("1.5").has_value());
    const fw::IntParam named{{.range = {0, 2}, .to_text = [](std::int32_t v) {
                                  constexpr std::array NAMES{"Off", "50 Hz", "60 Hz"};
                                  return std::string(NAMES[std::clamp(v, 0, 2)]);
                              }}};
    EXPECT_EQ(named.normalized_to_text(0.5f), "50 Hz");

    const fw::BoolParam flag{{.name = "Flag"}};
    EXPECT_EQ(flag.step_count(), 1u);
    EXPECT_EQ(flag.value_text(true), "On");
    EXPECT_EQ(flag.value_text(false), "Off");
    for (std::string_view on : {"on", " TRUE ", "On", "tRuE", "1"})
        EXPECT_EQ(flag.text_to_normalized(on), 1.0f) << on;
    for (std::string_view off : {"yes", "0", "off", ""}) EXPECT_EQ(flag.text_to_normalized(off), 0.0f) << off;
    const fw::BoolParam worded{{.to_text = [](bool b) { return std::string(b ? "Scale" : "Semitones"); }}};
    EXPECT_EQ(worded.normalized_to_text(0.51f), "Scale");
    EXPECT_EQ(worded.normalized_to_text(0.5f), "Semitones");
    // Its own words in any case, and "on"/"off"/"1"/"0" still.
    for (std::string_view on : {"Scale", "SCALE", "on", "1"})
        EXPECT_EQ(worded.text_to_normalized(on), 1.0f) << on;
    for (std::string_view off : {"semitones", "Off", "0"})
        EXPECT_EQ(worded.text_to_normalized(off), 0.0f) << off;
    // A choice's label reads as the choice, whatever a parser would make of it.
    const fw::IntParam choice{
        {.range = {0, 2},
         .to_text = [](std::int32_t v) { return std::string(v == 1 ? "Scale" : "Other"); },
         .from_text = [](std::string_view) { return std::optional<std::int32_t>(0); }}};
    EXPECT_EQ(choice.text_to_normalized("scale"), 0.5f);
}

TEST(Param, NormalizedSetterKeepsModulationOffset) {
    fw::FloatParam p{{.name = "Gain", .default_value = 0, .range = FloatRange::linear(-10, 10)}};
    EXPECT_EQ(p.value(), 0.0f);
    p.set_modulation_offset(0.25f);
    EXPECT_FLOAT_EQ(p.value(), 5.0f);
    EXPECT_FLOAT_EQ(p.unmodulated_value(), 0.0f);
    p.set_normalized(0.9f);
    EXPECT_FLOAT_EQ(p.modulation_offset(), 0.25f);
    EXPECT_FLOAT_EQ(p.normalized(), 1.0f);  // clamped sum
    EXPECT_FLOAT_EQ(p.value(), 10.0f);
    p.set_normalized(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(p.unmodulated_normalized(), 0.9f);
    p.set_name("Level");
    EXPECT_EQ(p.name(), "Level");
    fw::BoolParam b{{.default_value = true}};
    b.set_modulation_offset(-0.6f);
    EXPECT_FALSE(b.value());
    EXPECT_TRUE(b.unmodulated_value());
}

// A parameter keeps the plain value it was given; mapping it to a normalised value and back
// would move skewed values by an ulp ("1000 Hz" saved as 999.9998).
TEST(Param, PlainValueStaysExactlyAsGiven) {
    constexpr float EQ_FREQ_SKEW = 0.21763763f;
    fw::FloatParam freq{{.default_value = 1000, .range = FloatRange::skewed(20, 20000, EQ_FREQ_SKEW)}};
    EXPECT_EQ(freq.unmodulated_value(), 1000.0f);
    EXPECT_EQ(freq.value(), 1000.0f);
    EXPECT_EQ(freq.default_plain(), 1000.0f);
    EXPECT_EQ(freq.unmodulated_normalized(), freq.default_normalized());

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> hz(20, 20000);
    for (int i = 0; i < 1000; ++i) {
        const float v = hz(rng);
        freq.set_plain(v);
        ASSERT_EQ(freq.unmodulated_value(), v);
        ASSERT_EQ(freq.value(), v);
        ASSERT_EQ(freq.unmodulated_normalized(), static_cast<float>(freq.plain_to_normalized(v)));
        // The f64 normalised value a host holds brings the same plain value back.
        ASSERT_EQ(freq.normalized_to_plain(freq.plain_to_normalized(v)), v);
    }

    // The offset works on the normalised side; back at 0 the value is the given one again.
    freq.set_plain(1000);
    freq.set_modulation_offset(0.1f);
    EXPECT_GT(freq.value(), 1000.0f);
    EXPECT_EQ(freq.unmodulated_value(), 1000.0f);
    freq.set_modulation_offset(0.0f);
    EXPECT_EQ(freq.value(), 1000.0f);

    // A normalised set derives the plain value; plain setters clamp and ignore NaN.
    freq.set_normalized(1.0f);
    EXPECT_EQ(freq.value(), 20000.0f);
    freq.set_plain(-5);
    EXPECT_EQ(freq.value(), 20.0f);
    freq.set_plain(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(freq.value(), 20.0f);

    fw::FloatParam db = stepped(-12, 12, 0.1f);
    db.set_plain(-6.25f);  // a plain value set is kept, off the step or not
    EXPECT_EQ(db.value(), -6.25f);
    fw::IntParam mode{{.range = {0, 3}}};
    mode.set_plain(2.5f);
    EXPECT_EQ(mode.value(), 3);
    EXPECT_EQ(mode.unmodulated_plain(), 3.0f);
    fw::BoolParam flag{{}};
    flag.set_plain(0.7f);
    EXPECT_TRUE(flag.value());
}

// The count moves with the current plain value, whichever setter moves it, and only then: a
// write of the value already there, or an offset the clamp swallows, leaves it alone.
TEST(Param, ChangesAreCountedWhenTheCurrentValueMoves) {
    fw::FloatParam p{{.default_value = 0, .range = FloatRange::linear(-10, 10)}};
    fw::ParamChanges changes;
    p.report_changes_to(&changes);
    struct Case {
        const char* name;
        void (*write)(fw::Param&);
        std::uint64_t counted;
    };
    const std::array cases{
        Case{"plain setter", [](fw::Param& q) { q.set_plain(2.0f); }, 1},
        Case{"the same plain value", [](fw::Param& q) { q.set_plain(2.0f); }, 0},
        Case{"normalised setter", [](fw::Param& q) { q.set_normalized(0.9f); }, 1},
        Case{"the same normalised value", [](fw::Param& q) { q.set_normalized(0.9f); }, 0},
        Case{"modulation offset", [](fw::Param& q) { q.set_modulation_offset(0.5f); }, 1},
        Case{"an offset past the clamp", [](fw::Param& q) { q.set_modulation_offset(0.7f); }, 0},
        Case{"offset back to 0", [](fw::Param& q) { q.set_modulation_offset(0.0f); }, 1},
        Case{"NaN, ignored", [](fw::Param& q) { q.set_plain(std::numeric_limits<float>::quiet_NaN()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = changes.count();
        c.write(p);
        EXPECT_EQ(changes.count() - before, c.counted);
    }
    fw::FloatParam moved{std::move(p)};
    moved.set_plain(-3.0f);
    EXPECT_EQ(changes.count(), 5u) << "a moved parameter reports to the same count";
}

// Two threads, one setting the value and one the offset: the cached plain value must end
// equal to what the stored pair gives.
TEST(Param, CachedPlainValueSurvivesRacingSetters) {
    fw::FloatParam p{{.range = FloatRange::skewed(20, 20000, 0.25f)}};
    std::atomic<bool> go{false};
    std::thread values([&] {
        while (!go) {
        }
        for (int i = 0; i < 200000; ++i) p.set_normalized(static_cast<float>(i % 1000) / 1000.0f);
    });
    std::thread offsets([&] {
        while (!go) {
        }
        for (int i = 0; i < 200000; ++i) p.set_modulation_offset(static_cast<float>(i % 7) / 20.0f - 0.15f);
    });
    go = true;
    values.join();
    offsets.join();
    EXPECT_EQ(p.value(), p.normalized_to_plain(p.normalized()));
}

}  // namespace
