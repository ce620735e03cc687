/*
 * Tests the JSON layer beneath the records: parsing text into JsonNode trees, decoding nodes into
 * C++ types, and producing text from numbers, strings and containers. The parser tests look at the
 * tree itself, while the codec tests go through json_read_text and check the value or the path and
 * message of the error. The writer tests compare exact text and then read it back where a loss
 * could hide. The random float test uses a fixed seed, so its inputs repeat on each run.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "keld/records/json_codec.h"

namespace keld {
namespace {

// Opens and closes the given number of arrays, so a depth of 2 gives [[]].
std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonParse, RefusesWhatALenientParserAccepts) {
    struct Case {
        std::string text;
        const char* error;  // nullptr: reads
    };
    // The repeat check works per object, at whatever depth the object sits. Trailing white space
    // is accepted, but a second value, a trailing comma, a comment or an invalid UTF-8 byte is
    // not. The last two cases sit on the depth limit and one past it.
    const std::array cases{
        Case{R"({"a":1,"a":2})", "duplicate field `a`"},
        Case{R"([{"x":{"y":[],"y":0}}])", "duplicate field `y`"},
        Case{R"({"a":{"b":1},"b":2})", nullptr},  // equal names in different objects
        Case{R"({"a":1} x)", "syntax error"},
        Case{R"({"a":1}{})", "syntax error"},
        Case{"{\"a\":1} \t\r\n", nullptr},
        Case{"", "syntax error"},
        Case{"[1,]", "syntax error"},
        Case{"/*c*/1", "syntax error"},
        Case{"nul", "syntax error"},
        Case{"\"\xff\"", "syntax error"},
        Case{"1e400", "number overflow"},
        Case{nested_arrays(FIELD_MAX_DEPTH), nullptr},
        Case{nested_arrays(FIELD_MAX_DEPTH + 1), "nesting deeper than 127"},
    };
    for (const auto& c : cases) {
        // The nesting cases run to more than 250 brackets, so the trace keeps just the first 40
        // characters.
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto node = json_parse(c.text);
        if (c.error == nullptr) {
            EXPECT_TRUE(node.has_value()) << node.error();
        } else {
            ASSERT_FALSE(node.has_value());
            EXPECT_NE(node.error().find(c.error), std::string::npos) << node.error();
        }
    }
}

// Long objects take a hash set for the repeat check: the result must not change with length.
TEST(JsonParse, RepeatedNamesAreFoundInLongObjects) {
    // The lengths 15, 16 and 17 cover a change of method near 16 from both sides, and 3000 lies
    // far beyond it.
    for (const std::size_t members : {3u, 15u, 16u, 17u, 3000u}) {
        SCOPED_TRACE(members);
        std::string distinct = "{";
        for (std::size_t i = 0; i < members; ++i) distinct += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
        // The doubled brace is fmt's escape for a literal one, so this text is complete. It has to
        // be built before the next line closes `distinct`. With 3 members the result is
        // {"k0":0,"k1":1,"k2":2,"k1":0}.
        const std::string repeated = distinct + fmt::format(",\"k{}\":0}}", members / 2);
        distinct += '}';
        EXPECT_TRUE(json_parse(distinct).has_value());
        const auto refused = json_parse(repeated);
        ASSERT_FALSE(refused.has_value());
        EXPECT_NE(refused.error().find(fmt::format("duplicate field `k{}`", members / 2)), std::string::npos);
        // With repeats allowed, both occurrences stay in the node instead of one replacing the
        // other, hence one key more than there are distinct names.
        const auto allowed = json_parse(repeated, FIELD_MAX_DEPTH, JsonRepeats::allowed);
        ASSERT_TRUE(allowed.has_value());
        EXPECT_EQ(allowed->keys.size(), members + 1);
    }
}

TEST(JsonWrite, F64TextIsShortestWithTheF64Layout) {
    struct Case {
        double v;
        const char* text;
    };
    // Widening 0.1f to double exposes its rounding error, so the shortest f64 text is much longer
    // than 0.1. Plain notation still holds at 1e15 and at 1e-5; the cases at 1e16 and 1.5e-6 use
    // an exponent.
    constexpr std::array cases{Case{0.4375, "0.4375"},
                               Case{static_cast<double>(0.1f), "0.10000000149011612"},
                               Case{1.0, "1.0"},
                               Case{-0.0, "-0.0"},
                               Case{1e15, "1000000000000000.0"},
                               Case{1e16, "1e16"},
                               Case{1e-5, "0.00001"},
                               Case{1.5e-6, "1.5e-6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f64_json_text(c.v), c.text);
    }
}

// An integer node stores its sign in `flag` and its absolute value in `magnitude`, so the full u64
// range and the lowest i64 both fit without loss. A number with a fraction is a different kind and
// keeps its source text, which is how 10.0 stays distinct from 10.
TEST(JsonParse, NumbersKeepWhatTheTextSaid) {
    const auto node = json_parse("[10, 10.0, -3, 18446744073709551615, -9223372036854775808]");
    ASSERT_TRUE(node.has_value());
    const auto& n = node->items;
    EXPECT_EQ(n[0].kind, JsonNode::Kind::integer);
    EXPECT_EQ(n[1].kind, JsonNode::Kind::number);
    EXPECT_EQ(n[1].text, "10.0");
    EXPECT_TRUE(n[2].flag);
    EXPECT_EQ(n[2].magnitude, 3u);
    EXPECT_EQ(n[3].magnitude, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(n[4].magnitude, 9223372036854775808u);
}

// Folds a value or an error into one string, so a single table can hold both outcomes. Integers
// are widened to int64 before formatting, which fits the u8 and i8 uses below; a u64 above the
// int64 maximum would print as negative.
template <class T>
std::string read_outcome(const std::string& text) {
    const auto v = json_read_text<T>(text);
    if (!v) return "error: " + v.error().describe();
    if constexpr (std::same_as<T, float>)
        return fmt::format("{}", *v);
    else
        return fmt::format("{}", static_cast<std::int64_t>(*v));
}

TEST(JsonCodec, IntegersReadOnlyWholeNumbersInTheirRange) {
    struct Case {
        std::string text, want;
    };
    // What counts is how the number is written, not just its value: 10.0 and 1e1 are whole but
    // give a type error, while 256 and -1 are integers outside the range and give a value error.
    // -0 is accepted as 0.
    const std::array u8_cases{
        Case{"255", "255"},
        Case{"-0", "0"},
        Case{"256", "error: invalid value: integer `256`, expected u8"},
        Case{"-1", "error: invalid value: integer `-1`, expected u8"},
        Case{"10.0", "error: invalid type: floating point `10.0`, expected u8"},
        Case{"1e1", "error: invalid type: floating point `1e1`, expected u8"},
        Case{"\"7\"", "error: invalid type: string \"7\", expected u8"},
        Case{"null", "error: invalid type: null, expected u8"},
    };
    for (const auto& c : u8_cases) EXPECT_EQ(read_outcome<std::uint8_t>(c.text), c.want) << c.text;

    const std::array i8_cases{
        Case{"-128", "-128"},
        Case{"127", "127"},
        Case{"200", "error: invalid value: integer `200`, expected i8"},
        Case{"-129", "error: invalid value: integer `-129`, expected i8"},
    };
    for (const auto& c : i8_cases) EXPECT_EQ(read_outcome<std::int8_t>(c.text), c.want) << c.text;

    EXPECT_EQ(json_read_text<std::uint64_t>("18446744073709551615").value(),
              std::numeric_limits<std::uint64_t>::max());
    // These are 2^64 and 2^32, each one past the largest value of its type; neither wraps round to
    // 0.
    EXPECT_FALSE(json_read_text<std::uint64_t>("18446744073709551616").has_value());
    EXPECT_FALSE(json_read_text<std::uint32_t>("4294967296").has_value());
    EXPECT_EQ(json_read_text<std::int32_t>("-2147483648").value(), std::numeric_limits<std::int32_t>::min());
}

TEST(JsonCodec, FloatsRoundOnceToTheNearestF32) {
    EXPECT_EQ(json_read_text<float>("0.1").value(), 0.1f);
    EXPECT_EQ(json_read_text<float>("2").value(), 2.0f);
    EXPECT_EQ(json_read_text<float>("-45").value(), -45.0f);
    // 16777217 is 2^24 + 1, halfway between two f32 values, and the tie goes to the even one,
    // 16777216. A value too small for f32, as in the next check, becomes 0 instead of an error,
    // while one too large is refused further down.
    EXPECT_EQ(json_read_text<float>("16777217").value(), 16777216.0f);
    EXPECT_EQ(json_read_text<float>("1e-50").value(), 0.0f);
    EXPECT_EQ(json_read_text<float>("3.4028235e38").value(), std::numeric_limits<float>::max());
    // Between two f32 neighbours a double would round first: 1 + 2^-24 + 2^-60 lies just above
    // the halfway point and must round up, not to even.
    EXPECT_EQ(json_read_text<float>("1.00000005960464477539930558").value(), std::nextafter(1.0f, 2.0f));
    EXPECT_FALSE(json_read_text<float>("1e39").has_value()) << "no finite f32 holds it";
    EXPECT_EQ(json_read_text<float>("null").error().message, "invalid type: null, expected f32");
    EXPECT_FALSE(json_read_text<float>("\"1\"").has_value());
}

// The f32 layout switches to an exponent at other sizes than the f64 one: 1e12 is still written in
// full and 1e13 is not, and at the small end 0.000001 stays plain while 1e-7 does not. A text
// without an exponent always carries a fraction, so it parses as a number and not as an integer.
TEST(F32JsonText, ShortestTextWithAFractionOrAnExponent) {
    struct Case {
        float v;
        const char* want;
    };
    const std::array cases{
        Case{0.1f, "0.1"},
        Case{100.0f, "100.0"},
        Case{-45.0f, "-45.0"},
        Case{0.0f, "0.0"},
        Case{-0.0f, "-0.0"},
        Case{0.5f, "0.5"},
        Case{123456.7f, "123456.7"},
        Case{0.000001f, "0.000001"},
        Case{1e-7f, "1e-7"},
        Case{1.5e-7f, "1.5e-7"},
        Case{1e12f, "1000000000000.0"},
        Case{1e13f, "1e13"},
        Case{1.5e20f, "1.5e20"},
        Case{std::numeric_limits<float>::max(), "3.4028235e38"},
        Case{std::numeric_limits<float>::denorm_min(), "1e-45"},
        Case{2.0f / 3.0f, "0.6666667"},
    };
    for (const auto& c : cases) EXPECT_EQ(f32_json_text(c.v), c.want);
}

TEST(F32JsonText, EveryFiniteValueReadsBackToTheSameBits) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns spread over all exponents, including subnormals, which uniformly
        // drawn values would hardly reach. Patterns that encode NaN or infinity have no JSON
        // number and are skipped.
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(v)) continue;
        const std::string text = f32_json_text(v);
        const auto back = json_read_text<float>(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Comparing bits instead of values also catches a lost sign of zero, since -0.0f == 0.0f
        // is true.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(v)) << text;
    }
}

TEST(JsonWriter, CompactAndPrettyLayouts) {
    // The same calls drive both layouts, so the expected texts may differ in white space alone.
    // Empty containers stay on one line even in pretty form, and the second argument of f32 is the
    // number written when the first is not finite.
    const auto write = [](JsonWriter& w) {
        w.begin_object();
        w.key("a");
        w.begin_array();
        w.integer(std::uint64_t{1});
        w.begin_object();
        w.end_object();
        w.end_array();
        w.key("b");
        w.begin_array();
        w.end_array();
        w.key("c");
        w.f32(std::numeric_limits<float>::quiet_NaN(), -24.0f);
        w.end_object();
    };
    JsonWriter compact;
    write(compact);
    EXPECT_EQ(compact.str(), R"({"a":[1,{}],"b":[],"c":-24.0})");
    JsonWriter pretty(JsonLayout::pretty);
    write(pretty);
    EXPECT_EQ(pretty.str(), "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": [],\n  \"c\": -24.0\n}");
    // A record written for pasting at depth 1 indents its members to depth 2.
    JsonWriter inner(JsonLayout::pretty, 1);
    inner.begin_array();
    inner.boolean(true);
    inner.end_array();
    // The closing bracket returns to depth 1, two spaces. The opening bracket gets no indent,
    // because the text it is pasted into has already placed it.
    EXPECT_EQ(inner.str(), "[\n    true\n  ]");
}

TEST(JsonWriter, TextsAlwaysReadBack) {
    struct Case {
        std::string in, written, read;
    };
    // Bytes that are not valid UTF-8 are replaced with U+FFFD (EF BF BD), so those strings read
    // back changed but still parse. A lone FF or a cut-off C3 gives one replacement, and the
    // encoded surrogate ED A0 80 gives three. The literals are split before b because a hex escape
    // would otherwise take that letter as another digit.
    const std::array cases{
        Case{"q\"\\/\n\t\x01", R"("q\"\\/\n\t\u0001")", "q\"\\/\n\t\x01"},
        Case{"K\xC3\xA9ld \xE2\x80\xA6", "\"K\xC3\xA9ld \xE2\x80\xA6\"", "K\xC3\xA9ld \xE2\x80\xA6"},
        Case{"a\xFF"
             "b\xC3",
             "\"a\xEF\xBF\xBD"
             "b\xEF\xBF\xBD\"",
             "a\xEF\xBF\xBD"
             "b\xEF\xBF\xBD"},
        Case{"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
             "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string text = json_write_text(c.in);
        EXPECT_EQ(text, c.written);
        EXPECT_EQ(json_read_text<std::string>(text).value(), c.read);
    }
}

// Error paths add one index per level: [1] is a bad second tuple as a whole, and [1][1] is the
// second slot inside it.
TEST(JsonCodec, ListsTuplesAndOptionalsNameWhereAnErrorIs) {
    using Pair = std::tuple<std::string, float>;
    EXPECT_EQ(json_read_text<std::vector<Pair>>(R"([["a",1],["b",0.5]])").value(),
              (std::vector<Pair>{{"a", 1.0f}, {"b", 0.5f}}));
    EXPECT_EQ(json_read_text<std::vector<Pair>>(R"([["a",1],["b"]])").error().describe(),
              "[1]: invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(json_read_text<std::vector<Pair>>(R"([["a",1],["b",null]])").error().describe(),
              "[1][1]: invalid type: null, expected f32");
    // White space around null still gives an empty optional, but the cut-off nul in the next check
    // is a syntax error and does not count as absent.
    EXPECT_EQ(json_read_text<std::optional<Pair>>(" null ").value(), std::nullopt);
    EXPECT_FALSE(json_read_text<std::optional<Pair>>("nul").has_value());
    EXPECT_EQ(json_write_text(std::vector<std::optional<Pair>>{std::nullopt, Pair{"x", 2.0f}}),
              R"([null,["x",2.0]])");
}

}  // namespace
}  // namespace keld
