/*
 * Reads and writes the chain records as JSON, comparing either the decoded value or a piece of the
 * error description with what each literal text should give. One helper builds a filled ChainSide,
 * and a template helper runs a text through json_read_text and checks the outcome, so most tests
 * are lists of calls to it. The cases cover the object form, the positional array form, and round
 * trips through json_write_text in compact and pretty layout. The tests share no mutable state and
 * do not depend on their order.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "keld/records/chain_records_json.h"

namespace keld {
namespace {

// Puts at least one entry in each of the seven lists, so a member that the writer or reader drops
// or swaps shows up in a round trip. The order list is not ascending (12 sits between 3 and 4),
// which would expose a reader that sorts it, and the quotes inside the name need escaping in the
// text.
ChainSide full_side() {
    return ChainSide{
        .vals = {{"hpf", 0.1f}, {"x2_rsize", -0.0f}},
        .order = {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10},
        .tabs = {{2, 1}},
        .at = {{2, 1, 4}},
        .opts = {{2, 1, CopyOpt{.parallel = true, .level = 0.7f}}},
        .names = {{2, 1, "Lead \"dry\"", 3}},
        .sec_opts = {{9, CopyOpt{.chan = 4}}},
    };
}

// Checks that `text` reads as T equal to `want`, or fails with an error containing `error`.
template <class T>
void expect_read(const std::string& text, const T& want, const char* error = nullptr) {
    // Attaches the input to any failure below, because many cases report from the same few
    // assertions.
    SCOPED_TRACE(text);
    const auto got = json_read_text<T>(text);
    // A failed ASSERT returns from this helper but not from the calling test, so the remaining
    // cases still run. In an error case `want` is not compared; it is still needed because T is
    // deduced from it.
    if (error == nullptr) {
        ASSERT_TRUE(got.has_value()) << got.error().describe();
        EXPECT_EQ(*got, want);
    } else {
        ASSERT_FALSE(got.has_value());
        // The match is on a substring, so callers may leave out the path prefix or the tail of the
        // message.
        EXPECT_NE(got.error().describe().find(error), std::string::npos) << got.error().describe();
    }
}

// The first five members are required, while name and color fall back to an empty string and 0. In
// array form this means five elements are enough and seven are the maximum; 4 and 8 are the
// lengths just outside.
TEST(PadConfigJson, RequiredMembersAndArrayLengths) {
    const PadConfig pad{.effect = 12, .a = 0.5f, .b = 0.25f, .c = 1.0f, .mix = 0.75f, .name = "", .color = 0};
    PadConfig named = pad;
    named.name = "Jet";
    named.color = 7;
    expect_read(R"({"effect":12,"a":0.5,"b":0.25,"c":1,"mix":0.75})", pad);
    // Object members may come in any order, and the unknown member x is skipped together with its
    // nested value.
    expect_read(R"({"color":7,"name":"Jet","mix":0.75,"c":1.0,"b":0.25,"a":0.5,"effect":12,"x":{"y":[]}})",
                named);
    expect_read("[12,0.5,0.25,1,0.75]", pad);
    expect_read(R"([12,0.5,0.25,1,0.75,"Jet",7])", named);
    expect_read("[12,0.5,0.25,1]", pad, "invalid length 4, expected struct PadConfig with 7 elements");
    expect_read(R"([12,0.5,0.25,1,0.75,"Jet",7,0])", pad,
                "invalid length 8, expected struct PadConfig with 7 elements");
    expect_read(R"({"effect":12,"a":0.5,"b":0.25,"c":1})", pad, "missing field `mix`");
    // Here effect, a and b are all absent and the error names effect, so the missing member is
    // reported in declaration order, not in text order.
    expect_read(R"({"mix":1,"c":1})", pad, "missing field `effect`");
    // A whole number written with a fraction is still refused for an integer member: 2.0 is a type
    // error, whereas 300 for color is a value error.
    expect_read(R"({"effect":2.0,"a":0,"b":0,"c":0,"mix":1})", pad,
                "effect: invalid type: floating point `2.0`");
    expect_read(R"({"effect":1,"a":0,"b":0,"c":0,"mix":1,"color":300})", pad,
                "color: invalid value: integer `300`");
    expect_read(R"({"effect":1,"a":null,"b":0,"c":0,"mix":1})", pad, "a: invalid type: null, expected f32");
    expect_read("true", pad, "invalid type: boolean `true`, expected struct PadConfig");

    // One bad pad fails the whole list.
    EXPECT_EQ(json_read_text<std::vector<PadConfig>>(R"([[0,0,0,0,1],{"effect":1,"a":0,"b":0,"c":0}])")
                  .error()
                  .describe(),
              "[1]: missing field `mix`");
}

// Floats are written with the fewest digits that identify the f32, so 13/18 becomes 0.7222222, and
// whole values keep a fraction, as in 1.0.
TEST(PadConfigJson, WritesBothLayoutsAndNeverANonFiniteValue) {
    const PadConfig pad{
        .effect = 0, .a = 13.0f / 18.0f, .b = 0.6f, .c = 0.8f, .mix = 1.0f, .name = "", .color = 0};
    EXPECT_EQ(json_write_text(pad),
              R"({"effect":0,"a":0.7222222,"b":0.6,"c":0.8,"mix":1.0,"name":"","color":0})");
    EXPECT_EQ(json_write_text(pad, JsonLayout::pretty),
              "{\n  \"effect\": 0,\n  \"a\": 0.7222222,\n  \"b\": 0.6,\n  \"c\": 0.8,\n  \"mix\": 1.0,\n"
              "  \"name\": \"\",\n  \"color\": 0\n}");
    expect_read(json_write_text(pad, JsonLayout::pretty), pad);

    // The reader refuses null for a float, so the writer has to put a finite number in place of
    // NaN or infinity. The substitute depends on the member: mix comes back as 1 and a as 0, while
    // the finite b is untouched.
    PadConfig broken = pad;
    broken.mix = std::numeric_limits<float>::quiet_NaN();
    broken.a = std::numeric_limits<float>::infinity();
    const auto back = json_read_text<PadConfig>(json_write_text(broken));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->mix, 1.0f);
    EXPECT_EQ(back->a, 0.0f);
    EXPECT_EQ(back->b, 0.6f);
}

// Each target is a positional triple of one string and two numbers. A pair is refused, and so is
// an object with named members, even though the macro itself may be an object or an array.
TEST(MacroDefJson, NameAndTargetsRequired) {
    const MacroDef macro{.name = "Space", .targets = {{"rmix", 0.0f, 0.1f}, {"dlymix", 40.0f, -3.5f}}};
    const std::string text = json_write_text(macro);
    EXPECT_EQ(text, R"({"name":"Space","targets":[["rmix",0.0,0.1],["dlymix",40.0,-3.5]]})");
    expect_read(text, macro);
    expect_read(R"(["Space",[["rmix",0,0.1],["dlymix",40,-3.5]]])", macro);
    expect_read(R"({"name":"Space"})", macro, "missing field `targets`");
    expect_read(R"(["Space"])", macro, "invalid length 1, expected struct MacroDef with 2 elements");
    expect_read(R"({"name":"M","targets":[],"targets":[]})", macro, "duplicate field `targets`");
    expect_read(R"({"name":"M","targets":[["rmix",0]]})", macro,
                "targets[0]: invalid length 2, expected a tuple of size 3");
    expect_read(R"({"name":"M","targets":[{"id":"rmix","from":0,"to":1}]})", macro,
                "targets[0]: invalid type: map, expected a tuple of size 3");
    const std::vector<MacroDef> list{macro, MacroDef{.name = "", .targets = {}}};
    expect_read(json_write_text(list), list);
}

// Unlike a pad, a side has no optional members: leaving out the last one fails in both the object
// and the array form.
TEST(ChainSideJson, EveryMemberRequired) {
    const ChainSide side = full_side();
    expect_read(json_write_text(side), side);
    expect_read(json_write_text(side, JsonLayout::pretty), side);
    // Empty lists are written out, not omitted, because the reader would refuse a side that lacks
    // one of them.
    EXPECT_EQ(json_write_text(ChainSide{}),
              R"({"vals":[],"order":[],"tabs":[],"at":[],"opts":[],"names":[],"sec_opts":[]})");
    expect_read(R"([[],[],[],[],[],[],[]])", ChainSide{});
    expect_read(R"({"vals":[],"order":[],"tabs":[],"at":[],"opts":[],"names":[]})", side,
                "missing field `sec_opts`");
    expect_read(R"([[],[],[],[],[],[]])", side,
                "invalid length 6, expected struct ChainSide with 7 elements");
    expect_read(R"({"vals":[],"order":[],"tabs":[],"at":[],"opts":[],"names":[[1,2,"x"]],"sec_opts":[]})",
                side, "names[0]: invalid length 3, expected a tuple of size 4");
    // 256 is one past the u8 range, and the path tabs[0][1] points at the second element of the
    // first pair.
    expect_read(R"({"vals":[],"order":[],"tabs":[[1,256]],"at":[],"opts":[],"names":[],"sec_opts":[]})", side,
                "tabs[0][1]: invalid value: integer `256`, expected u8");
    expect_read(R"({"vals":[["hpf",null]],"order":[],"tabs":[],"at":[],"opts":[],"names":[],"sec_opts":[]})",
                side, "vals[0][1]: invalid type: null, expected f32");
}

// An object may omit a, b and gen, which then take their defaults. An array must state both sides,
// if only as null, and may leave off the trailing gen, so length 2 reads and length 1 fails.
TEST(ChainMorphJson, SidesOptionalInObjectsRequiredInArrays) {
    expect_read(R"({"gen":5})", ChainMorph{.a = {}, .b = {}, .gen = 5});
    expect_read("{}", ChainMorph{});
    expect_read("[null,null]", ChainMorph{});
    expect_read(" [ null , null , 4294967295 ] ", ChainMorph{.a = {}, .b = {}, .gen = 4294967295u});
    expect_read("[null]", ChainMorph{}, "invalid length 1, expected struct ChainMorph with 3 elements");
    expect_read(R"({"gen":4294967296})", ChainMorph{},
                "gen: invalid value: integer `4294967296`, expected u32");
    expect_read(R"({"a":nul})", ChainMorph{}, "syntax error");

    const ChainMorph both{.a = full_side(), .b = ChainSide{}, .gen = 3};
    expect_read(json_write_text(both), both);
    expect_read(json_write_text(both, JsonLayout::pretty), both);
    // One bad side fails the whole record, and a list of scene chains with it.
    std::string bad_side = json_write_text(full_side());
    // Since sec_opts is written last, cutting from its comma to the end and adding a brace leaves
    // valid JSON that lacks just that member. The search string has no spaces, so it depends on
    // the compact layout.
    bad_side.replace(bad_side.find(",\"sec_opts\""), std::string::npos, "}");
    expect_read(R"({"a":)" + bad_side + "}", both, "a: missing field `sec_opts`");
    EXPECT_FALSE(
        json_read_text<std::vector<std::optional<ChainSide>>>("[null," + bad_side + "]").has_value());
    const std::vector<std::optional<ChainSide>> scene_chains{std::nullopt, full_side()};
    expect_read(json_write_text(scene_chains), scene_chains);
}

// Absent sides are written as null instead of being left out, so the member set stays the same
// whatever the morph holds.
TEST(ChainMorphJson, PrettyFormOfAnEmptyMorph) {
    EXPECT_EQ(json_write_text(ChainMorph{}, JsonLayout::pretty),
              "{\n  \"a\": null,\n  \"b\": null,\n  \"gen\": 0\n}");
    EXPECT_EQ(json_write_text(ChainMorph{}), R"({"a":null,"b":null,"gen":0})");
}

// A snapshot is a list of pairs that keeps its order. A pair must have exactly two elements, and
// its id must be a string, so a third element or a numeric id fails the read.
TEST(ParamSnapshotJson, PairsOfIdAndValue) {
    const ParamSnapshot snap{{"hpf", 0.1f}, {"gain", -6.0f}};
    EXPECT_EQ(json_write_text(snap), R"([["hpf",0.1],["gain",-6.0]])");
    EXPECT_EQ(json_read_text<ParamSnapshot>(R"([["hpf",0.1],["gain",-6]])").value(), snap);
    EXPECT_EQ(json_read_text<ParamSnapshot>("[]").value(), ParamSnapshot{});
    EXPECT_FALSE(json_read_text<ParamSnapshot>(R"([["hpf",0.1,0]])").has_value());
    EXPECT_FALSE(json_read_text<ParamSnapshot>(R"([[1,0.1]])").has_value());
    EXPECT_EQ(json_read_text<ParamSnapshot>(json_write_text(ParamSnapshot{{"x", 0.1f}})).value()[0].value,
              0.1f);
}

}  // namespace
}  // namespace keld
