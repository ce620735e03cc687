/*
 * Pins down the JSON text of CopyOpt and of the two list types that embed it, then reads such
 * texts back. One constant holds the text of a default value and serves as expected output, as
 * reader input, and as the result expected when non-finite members are written. Table-driven tests
 * run accepted and refused texts through json_read_text, comparing whole values on success and
 * error descriptions on failure.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "keld/records/copy_opt_json.h"

namespace keld {
namespace {

// Lists the members in write order with their default values. A change to a default, to a member
// name or to the order has to be repeated here, and in the longer literals further down.
constexpr const char* DEFAULT_TEXT =
    R"({"parallel":false,"level":0.5,"chan":0,"follow":0,"thresh":-24.0,"auto_match":false,"trim_db":0.0,"invert":false})";

TEST(CopyOptJson, DefaultWritesExactly) {
    EXPECT_EQ(json_write_text(CopyOpt{}), DEFAULT_TEXT);
}

// All members are optional, so {} and [] both give the default value. The array form fills members
// from the front: [true, 0.8] sets parallel and level and leaves the other six alone.
TEST(CopyOptJson, ReadsObjectAndArrayFormsOrFailsExactly) {
    CopyOpt level_one;
    level_one.level = 1.0f;
    CopyOpt short_array;
    short_array.parallel = true;
    short_array.level = 0.8f;
    const CopyOpt full{.parallel = true,
                       .level = 0.25f,
                       .chan = 3,
                       .follow = 6,
                       .thresh = -40.0f,
                       .auto_match = true,
                       .trim_db = -1.5f,
                       .invert = true};
    struct Case {
        const char* text;
        CopyOpt want;
        const char* error;  // nullptr: reads as `want`
    };
    // Unknown names such as colour and skip are ignored with whatever they contain, but a repeated
    // known name fails. Whole numbers are accepted for floats, while 1.0 is refused for the
    // integer follow. Nine array elements are one more than there are members.
    const std::array cases{
        Case{"{}", CopyOpt{}, nullptr},
        Case{DEFAULT_TEXT, CopyOpt{}, nullptr},
        Case{R"({"level":1.0,"colour":"red"})", level_one, nullptr},
        Case{R"({"level":1,"skip":[{"a":null},[[]]]})", level_one, nullptr},
        Case{"[true, 0.8]", short_array, nullptr},
        Case{"[]", CopyOpt{}, nullptr},
        Case{
            R"({"invert":true,"trim_db":-1.5,"auto_match":true,"thresh":-40,"follow":6,"chan":3,"level":0.25,"parallel":true})",
            full, nullptr},
        Case{"[true,0.25,3,6,-40,true,-1.5,true]", full, nullptr},
        Case{R"({"chan":256})", {}, "chan: invalid value: integer `256`, expected u8"},
        Case{R"({"follow":1.0})", {}, "follow: invalid type: floating point `1.0`, expected u8"},
        Case{R"({"level":0.5,"level":0.7})", {}, "duplicate field `level`"},
        Case{R"({"level":null})", {}, "level: invalid type: null, expected f32"},
        Case{R"({"parallel":1})", {}, "parallel: invalid type: integer `1`, expected a boolean"},
        Case{"[true,0.25,3,6,-40,true,-1.5,true,0]",
             {},
             "invalid length 9, expected struct CopyOpt with 8 elements"},
        Case{"null", {}, "invalid type: null, expected struct CopyOpt"},
        Case{"\"x\"", {}, "invalid type: string \"x\", expected struct CopyOpt"},
        Case{"{} {}", {}, "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = json_read_text<CopyOpt>(c.text);
        // The ASSERT calls stand directly in the test body, so the first wrong outcome ends the
        // whole table, while a mere difference in value or message lets the loop go on.
        if (c.error == nullptr) {
            ASSERT_TRUE(got.has_value()) << got.error().describe();
            EXPECT_EQ(*got, c.want);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_NE(got.error().describe().find(c.error), std::string::npos) << got.error().describe();
        }
    }
}

// List elements are positional tuples with the options object last: three elements for a section
// copy, two for a section option. Neither shape accepts a shorter or longer tuple, although the
// options inside may be as sparse as {}.
TEST(CopyOptJson, ListsReadOnlyTheirExactElementShapes) {
    const CopyOpt opt{.parallel = true, .level = 0.1f, .chan = 2};
    const std::vector<SectionCopyOpt> copies{{1, 2, opt}, {5, 0, CopyOpt{}}};
    const std::vector<SectionOpt> sections{{9, opt}};

    const std::string copies_text = json_write_text(copies);
    EXPECT_EQ(
        copies_text,
        R"([[1,2,{"parallel":true,"level":0.1,"chan":2,"follow":0,"thresh":-24.0,"auto_match":false,"trim_db":0.0,"invert":false}],)"
        R"([5,0,{"parallel":false,"level":0.5,"chan":0,"follow":0,"thresh":-24.0,"auto_match":false,"trim_db":0.0,"invert":false}]])");
    EXPECT_EQ(json_read_text<std::vector<SectionCopyOpt>>(copies_text).value(), copies);
    EXPECT_EQ(json_read_text<std::vector<SectionOpt>>(json_write_text(sections)).value(), sections);
    EXPECT_EQ(json_write_text(std::vector<SectionOpt>{}), "[]");

    struct Case {
        const char* text;
        const char* error;
    };
    // The paths show how positions combine: [1][1].chan is the second list element, its second
    // tuple slot, then the member chan. A null is not taken as default options.
    const std::array bad_sections{
        Case{"[[3]]", "[0]: invalid length 1, expected a tuple of size 2"},
        Case{"[[3,{},1]]", "[0]: invalid length 3, expected a tuple of size 2"},
        Case{"[[300,{}]]", "[0][0]: invalid value: integer `300`, expected u8"},
        Case{R"([[3,{}],[4,{"chan":-1}]])", "[1][1].chan: invalid value: integer `-1`, expected u8"},
        Case{"[[3,null]]", "[0][1]: invalid type: null, expected struct CopyOpt"},
        Case{"{}", "invalid type: map, expected a sequence"},
    };
    // Descriptions are compared in full here, not by substring. A text added to this table has to
    // be one that fails, because error() is taken straight from the result.
    for (const auto& c : bad_sections)
        EXPECT_EQ(json_read_text<std::vector<SectionOpt>>(c.text).error().describe(), c.error) << c.text;
    EXPECT_FALSE(json_read_text<std::vector<SectionCopyOpt>>("[[1,2]]").has_value());
}

// Each non-finite member is replaced by its own default, not by a common zero: level becomes 0.5,
// thresh -24 and trim_db 0. The whole text therefore equals that of a default CopyOpt.
TEST(CopyOptJson, NonFiniteMembersAreWrittenAsTheirDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CopyOpt broken{.level = nan, .thresh = -inf, .trim_db = inf};
    const std::string text = json_write_text(broken);
    EXPECT_EQ(text, DEFAULT_TEXT);
    EXPECT_EQ(json_read_text<CopyOpt>(text).value(), CopyOpt{});
}

// Two spaces of indent, one space after the colon, and no newline after the closing brace.
TEST(CopyOptJson, PrettyFormOneMemberPerLine) {
    EXPECT_EQ(json_write_text(CopyOpt{}, JsonLayout::pretty),
              "{\n  \"parallel\": false,\n  \"level\": 0.5,\n  \"chan\": 0,\n  \"follow\": 0,\n"
              "  \"thresh\": -24.0,\n  \"auto_match\": false,\n  \"trim_db\": 0.0,\n  \"invert\": false\n}");
}

}  // namespace
}  // namespace keld
