/*
 * Covers the modulation configuration as JSON, along with its parts, the arpeggiator steps and the
 * preset list that embeds whole configurations. A builder returns a configuration changed from the
 * defaults, and both it and mod_config_default() go through write and read in either layout. Other
 * tests fix the exact default text, turn inputs into short summaries or errors, and rebuild the
 * positional array form from the object text. The preset tests at the end reuse the builder, so
 * changes to it affect them as well.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "keld/records/mod_config_json.h"

namespace keld {
namespace {

// A configuration with every field away from its default.
ModConfig custom_config() {
    // Starting from the defaults matters for the lists: lfo and seq get one entry appended behind
    // the four and two they already have, while routes, ccs and off are replaced outright.
    ModConfig c = mod_config_default();
    c.routes = {ModRoute{.target = "rsize",
                         .src = 52,
                         .depth = -0.75f,
                         .curve = {{0.0f, 0.1f, 0.0f}, {1.0f, 0.9f, -0.5f}}},
                ModRoute{.target = "dly\"mix", .src = 0, .depth = 0.1f, .curve = {}}};
    c.lfo.push_back(LfoDef{
        .shape = 15, .sync = false, .div = 255, .hz = 40.0f, .phase = 0.3f, .points = {}, .retrig = true});
    c.env_attack = 0.01f;
    // Values such as 1e-7 here and 1e20 further down are written with an exponent, so the round
    // trip covers that notation as well as plain decimals.
    c.env_release = 1e-7f;
    c.env_floor = -100.5f;
    c.env_ceil = 3.0f;
    c.pitch_lo = 1.0f;
    c.pitch_hi = 127.0f;
    c.pitch_smooth = 0.0f;
    c.onset_sens = -60.25f;
    c.onset_attack = 0.5f;
    c.onset_decay = 5.0f;
    c.beat_attack = 1e20f;
    c.beat_release = 0.333333f;
    c.beat_floor = -0.0f;
    c.beat_ceil = 12.0f;
    c.rand_sync = false;
    c.rand_div = 255;
    c.rand_hz = 0.01f;
    c.rand_smooth = 1.0f;
    c.cc = 0;
    c.seq.push_back(SeqDef{.steps = 0, .div = 1, .vals = {0.5f, 1.0f}, .glide = 0.001f});
    c.ccs = {1, 2};
    c.off = {0, 52, 255};
    return c;
}

TEST(ModConfigJson, RoundTripsInBothLayouts) {
    for (const ModConfig& config : {mod_config_default(), custom_config()}) {
        const std::string compact = json_write_text(config);
        const std::string pretty = json_write_text(config, JsonLayout::pretty);
        EXPECT_EQ(json_read_text<ModConfig>(compact).value(), config);
        EXPECT_EQ(json_read_text<ModConfig>(pretty).value(), config);
        // This check works because no string in either configuration contains a space; a target or
        // name with one would make it fail although the layout is right.
        EXPECT_EQ(compact.find_first_of(" \n"), std::string::npos) << "compact text has white space";
    }
}

// The text is compared at its start and its end, leaving the rest of the default lfo list to the
// round-trip test. In the second sequence the first 16 values rise by 1/15 per step, so index 2 is
// 2/15, written 0.13333334, and zeros follow.
TEST(ModConfigJson, WritesMembersInOrder) {
    const std::string text = json_write_text(mod_config_default());
    EXPECT_TRUE(text.starts_with(
        R"({"routes":[],"lfo":[{"shape":0,"sync":true,"div":7,"hz":2.0,"phase":0.0,"points":[{"x":0.0,"y":0.5,"bend":0.0},)"))
        << text.substr(0, 120);
    EXPECT_TRUE(text.ends_with(
        R"("env_attack":5.0,"env_release":150.0,"env_floor":-45.0,"env_ceil":-9.0,"pitch_lo":48.0,"pitch_hi":72.0,)"
        R"("pitch_smooth":60.0,"onset_sens":-34.0,"onset_attack":3.0,"onset_decay":260.0,"beat_attack":2.0,)"
        R"("beat_release":120.0,"beat_floor":-40.0,"beat_ceil":-8.0,"rand_sync":true,"rand_div":10,"rand_hz":4.0,)"
        R"("rand_smooth":0.0,"cc":74,"seq":[{"steps":16,"div":13,"vals":[1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0,1.0,)"
        R"(0.0,1.0,0.0,1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"glide":0.0},)"
        R"({"steps":16,"div":10,"vals":[0.0,0.06666667,0.13333334,0.2,0.26666668,0.33333334,0.4,0.46666667,)"
        R"(0.53333336,0.6,0.6666667,0.73333335,0.8,0.8666667,0.93333334,1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,)"
        R"(0.0,0.0,0.0,0.0,0.0,0.0,0.0],"glide":0.25}],"ccs":[71,72,73,75,76,77,78],"off":[]})"))
        << text;
}

// Reads `text` as a ModConfig and gives a short account of it, or the error.
std::string read_summary(const std::string& text) {
    // List sizes and a few scalars are enough to tell which members came from the text and which
    // kept their defaults.
    const auto c = json_read_text<ModConfig>(text);
    if (!c) return "error: " + c.error().describe();
    // With an empty lfo list there is no first entry to read, so hz is reported as 0.
    return fmt::format("routes {} lfo {} seq {} ccs {} off {} rand_sync {} rand_div {} hz {} cc {}",
                       c->routes.size(), c->lfo.size(), c->seq.size(), c->ccs.size(), c->off.size(),
                       c->rand_sync, c->rand_div, c->lfo.empty() ? 0.0f : c->lfo[0].hz, c->cc);
}

TEST(ModConfigJson, ReadsOrFailsAsAWhole) {
    // The summary of {} doubles as the expected result for texts that hold nothing but unknown
    // members.
    const std::string defaults = read_summary("{}");
    EXPECT_EQ(defaults, "routes 0 lfo 4 seq 2 ccs 7 off 0 rand_sync true rand_div 10 hz 2 cc 74");
    EXPECT_EQ(json_read_text<ModConfig>("{}").value(), mod_config_default());

    struct Case {
        const char* text;
        std::string want;
    };
    // A list that is present replaces the default one even when empty, so "lfo":[] gives 0 entries
    // while the absent seq keeps its 2. The array form fills from the front, so [[],[]] empties
    // routes and lfo. Route members target, src and depth are required, and a null is refused
    // wherever a number or a list is expected.
    const std::array cases{
        Case{R"({"routes":[],"lfo":[],"cc":12})",
             "routes 0 lfo 0 seq 2 ccs 7 off 0 rand_sync true rand_div 10 hz 0 cc 12"},
        Case{"[[],[]]", "routes 0 lfo 0 seq 2 ccs 7 off 0 rand_sync true rand_div 10 hz 0 cc 74"},
        Case{" {\"lfo\":[{\"hz\":2}]} \n\t\r",
             "routes 0 lfo 1 seq 2 ccs 7 off 0 rand_sync true rand_div 10 hz 2 cc 74"},
        Case{R"({"x":1,"y":[[{}]],"z":{"a":null}})", defaults},
        Case{R"({"cc":1,"cc":2})", "error: duplicate field `cc`"},
        Case{R"({"rand_div":10.0})", "error: rand_div: invalid type: floating point `10.0`, expected u8"},
        Case{R"({"rand_div":256})", "error: rand_div: invalid value: integer `256`, expected u8"},
        Case{R"({"rand_div":-1})", "error: rand_div: invalid value: integer `-1`, expected u8"},
        Case{R"({"env_attack":null})", "error: env_attack: invalid type: null, expected f32"},
        Case{R"({"off":null})", "error: off: invalid type: null, expected a sequence"},
        Case{R"({"routes":[{"target":"a","src":1}]})", "error: routes[0]: missing field `depth`"},
        Case{R"({"routes":[{"target":"a","depth":1}]})", "error: routes[0]: missing field `src`"},
        Case{R"({"routes":[["a",1]]})",
             "error: routes[0]: invalid length 2, expected struct ModRoute with 4 elements"},
        Case{R"({"lfo":[{},{"points":[{"x":1}]}]})", "error: lfo[1].points[0]: missing field `y`"},
        Case{R"({"seq":[{"vals":[0.5,"1"]}]})",
             "error: seq[0].vals[1]: invalid type: string \"1\", expected f32"},
        Case{"null", "error: invalid type: null, expected struct ModConfig"},
        Case{"{} 1",
             "error: syntax error while parsing value - unexpected number literal; expected end of input"},
    };
    for (const auto& c : cases) {
        const std::string got = read_summary(c.text);
        // Both sides have to agree on being an error or a success. After that, the expected text
        // minus its 7-character "error: " prefix only has to occur within the result, so a case
        // may give just part of a message.
        EXPECT_TRUE(got.starts_with("error: ") == c.want.starts_with("error: ") &&
                    got.find(c.want.substr(c.want.starts_with("error: ") ? 7 : 0)) != std::string::npos)
            << c.text << "\n got: " << got << "\nwant: " << c.want;
    }
}

// Splits the compact object text at its top-level commas and keeps the part after each top-level
// colon, which gives the values for the positional form. A configuration with all 24 values in
// write order must then read the same as the object, and one extra element must fail.
TEST(ModConfigJson, ArrayFormIsTheObjectFormWithoutKeys) {
    const ModConfig config = custom_config();
    // The 24-element array of the object's member texts, in write order.
    std::string array = "[";
    const std::string text = json_write_text(config);
    // Depth is counted from inside the outer object, whose opening brace the loop skips by
    // starting at 1, so depth 0 means a direct member.
    std::size_t depth = 0, start = 0;
    bool in_string = false, escaped = false;
    std::vector<std::string> members;
    // The bound leaves out the final brace, which would otherwise take the unsigned depth below 0.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        // Brackets, commas and colons inside a string are text, not structure. The escape flag is
        // needed for the target dly"mix: without it, the escaped quote would seem to end the
        // string.
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') --depth;
        // At depth 0 a colon ends a member name, so the value starts just behind it. From
        // "cc":0,"seq":[...] the loop takes 0, then goes on to the next name.
        if (c == ':' && depth == 0) start = i + 1;
        if (c == ',' && depth == 0) members.push_back(text.substr(start, i - start));
    }
    // No comma follows the last value, so it is added here, shortened by one character for the
    // closing brace.
    members.push_back(text.substr(start, text.size() - 1 - start));
    ASSERT_EQ(members.size(), 24u);
    for (std::size_t i = 0; i < members.size(); ++i) array += (i ? "," : "") + members[i];
    EXPECT_EQ(json_read_text<ModConfig>(array + "]").value(), config);
    EXPECT_EQ(json_read_text<ModConfig>(array + ",0]").error().describe(),
              "invalid length 25, expected struct ModConfig with 24 elements");
}

// Each element of a list gets the defaults of its own type, not those of the entry at the same
// position in the default configuration. Members without a usable default stay required: a point
// needs x and y but may omit bend.
TEST(ModConfigJson, PartsTakeTheirOwnDefaults) {
    const auto lfos = json_read_text<std::vector<LfoDef>>("[{},{},{}]").value();
    for (const LfoDef& lfo : lfos) EXPECT_EQ(lfo, LfoDef{}) << "every missing div is 7, whatever the place";
    EXPECT_EQ(lfos[2].div, 7);
    EXPECT_EQ(lfos[2].points.size(), 13u);

    EXPECT_EQ(json_read_text<GPoint>(R"({"x":0.5,"y":0.25})").value(), (GPoint{0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(json_read_text<GPoint>("[0.5,0.25,-1]").value(), (GPoint{0.5f, 0.25f, -1.0f}));
    EXPECT_FALSE(json_read_text<GPoint>("[0.5]").has_value());
    EXPECT_EQ(json_read_text<ModRoute>(R"({"depth":1,"src":3,"target":"hpf"})").value(),
              (ModRoute{.target = "hpf", .src = 3, .depth = 1.0f, .curve = {}}));
    // Giving glide alone keeps steps, div and vals at the values of default_step_seq().
    EXPECT_EQ(json_read_text<SeqDef>(R"({"glide":0.5})").value(),
              (SeqDef{.steps = 16, .div = 13, .vals = default_step_seq().vals, .glide = 0.5f}));
}

// This reader takes an already parsed node instead of text. Null means no configuration, while {}
// means one with all defaults, and the two must stay distinct. [1] fails because the first
// position holds the routes list.
TEST(ModConfigJson, OptionalConfigTakesNullAsNone) {
    EXPECT_EQ(deserialize_optional_mod_config(json_parse("null").value()).value(), std::nullopt);
    EXPECT_EQ(deserialize_optional_mod_config(json_parse("{}").value()).value(), mod_config_default());
    EXPECT_FALSE(deserialize_optional_mod_config(json_parse("[1]").value()).has_value());
}

TEST(ModConfigJson, NonFiniteFloatsAreWrittenAsDefaultsAndReadBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ModConfig broken = mod_config_default();
    broken.env_attack = nan;
    broken.rand_hz = std::numeric_limits<float>::infinity();
    // In this curve point x and bend are NaN and should come back as 0, while the finite y of 0.5
    // has to survive. The replacement is made per number and does not discard the point.
    broken.routes.push_back(ModRoute{.target = "rsize", .src = 4, .depth = nan, .curve = {{nan, 0.5f, nan}}});
    // Index 3 is a zero step in the default pattern, and the infinity stored here also reads back
    // as 0.
    broken.seq[0].vals[3] = -std::numeric_limits<float>::infinity();

    const auto back = json_read_text<ModConfig>(json_write_text(broken));
    ASSERT_TRUE(back.has_value()) << back.error().describe();
    EXPECT_EQ(back->env_attack, 5.0f);
    EXPECT_EQ(back->rand_hz, 4.0f);
    EXPECT_EQ(back->routes[0].depth, 0.0f) << "a disabled route must stay inert";
    EXPECT_EQ(back->routes[0].curve[0], (GPoint{0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(back->seq[0].vals[3], 0.0f);
}

TEST(ModConfigJson, NestingBudgetAllowsExactly127Levels) {
    // The configuration's object is level 1; a skipped member holds the rest.
    const auto with_levels = [](std::size_t levels) {
        // The outer object takes one level, so levels - 1 arrays make up the rest: 127 levels are
        // the object plus 126 arrays. The budget applies to skipped members too, although their
        // content is not used.
        return "{\"skip\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    EXPECT_TRUE(json_read_text<ModConfig>(with_levels(127)).has_value());
    EXPECT_NE(json_read_text<ModConfig>(with_levels(128)).error().describe().find("nesting"),
              std::string::npos);
}

// Renders the six members of a step as one line, so steps can be compared and printed without an
// equality operator. A step with all defaults gives "true 0.8 0 0 false false".
std::string arp_text(const ArpStep& s) {
    return fmt::format("{} {} {} {} {} {}", s.on, s.vel, s.oct, s.semi, s.tie, s.glide);
}

// The grid has no fixed length, and each step fills its own gaps: {} is all defaults, and the
// array [false,0.5] sets on and vel and leaves the other four. Steps in object and array form may
// stand side by side.
TEST(ArpStepJson, GridReadsAnyLengthWithDefaultsPerStep) {
    const auto grid = json_read_text<std::vector<ArpStep>>(
        R"([{},{"on":false,"vel":1,"oct":-1,"semi":-128,"tie":true,"glide":true},[false,0.5],{},{}])");
    ASSERT_TRUE(grid.has_value()) << grid.error().describe();
    ASSERT_EQ(grid->size(), 5u);
    EXPECT_EQ(arp_text((*grid)[0]), "true 0.8 0 0 false false");
    EXPECT_EQ(arp_text((*grid)[1]), "false 1 -1 -128 true true");
    EXPECT_EQ(arp_text((*grid)[2]), "false 0.5 0 0 false false");
    EXPECT_TRUE(json_read_text<std::vector<ArpStep>>("[]").value().empty());
    // oct is a signed 8-bit value, so 200 is out of range although it would fit a u8.
    EXPECT_EQ(json_read_text<std::vector<ArpStep>>(R"([{"oct":200}])").error().describe(),
              "[0].oct: invalid value: integer `200`, expected i8");

    // Steps read from the short forms are written as full objects with all six members, so the
    // text is longer than the input but reads back to the same steps.
    const std::string written = json_write_text(*grid);
    EXPECT_TRUE(written.starts_with(
        R"([{"on":true,"vel":0.8,"oct":0,"semi":0,"tie":false,"glide":false},{"on":false,"vel":1.0,"oct":-1,"semi":-128,)"))
        << written;
    const auto back = json_read_text<std::vector<ArpStep>>(written).value();
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(arp_text(back[i]), arp_text((*grid)[i]));
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// The two presets are opposites: one fills all its members and carries the changed configuration,
// the other leaves its text and list members empty. Both have to survive the file text, which is
// written in pretty layout without a final newline; an empty preset list is simply [].
TEST(ModPresetJson, FileIsThePrettyListAndReadsBack) {
    EXPECT_EQ(write_mod_presets_text({}), "[]");

    const std::vector<ModPreset> presets{
        ModPreset{.name = "Wobble",
                  .desc = "Slow filter sweep.",
                  .cfg = custom_config(),
                  .needs = {"f_on"},
                  .category = "Movement"},
        ModPreset{.name = "Plain", .desc = "", .cfg = mod_config_default(), .needs = {}, .category = ""}};
    const std::string text = write_mod_presets_text(presets);
    // The first preset sits at depth 1 of the list, so its members are indented by four spaces.
    EXPECT_TRUE(text.starts_with("[\n  {\n    \"name\": \"Wobble\",\n    \"desc\": ")) << text;
    EXPECT_NE(text.find("\"needs\": [],"), std::string::npos) << "an empty needs list is written []";
    EXPECT_FALSE(text.ends_with("\n"));
    EXPECT_EQ(read_mod_presets_text(text).value(), presets);
}

// A preset must have a name and a cfg; the other members may be missing. An empty cfg object is
// enough and gives the default configuration. An error deep inside one configuration, such as a
// route without depth, fails the read of the whole list, and so does a single preset that is not
// wrapped in a list.
TEST(ModPresetJson, OnePresetWithoutAConfigFailsTheWholeList) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: reads
    };
    constexpr std::array cases{
        Case{R"([{"name":"a","cfg":{}}])", nullptr},
        Case{R"([{"name":"a","cfg":{}},{"name":"b"}])", "missing field `cfg`"},
        Case{R"([{"cfg":{}}])", "missing field `name`"},
        Case{R"([{"name":"a","cfg":{"routes":[{"target":"x","src":1}]}}])", "missing field `depth`"},
        Case{R"({"name":"a","cfg":{}})", "expected a sequence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = read_mod_presets_text(c.text);
        // In the accepted case the absent needs member must come back as an empty list, and at(0)
        // throws instead of reading out of bounds if the list came back empty.
        if (!c.error) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->at(0).cfg, mod_config_default());
            EXPECT_TRUE(got->at(0).needs.empty());
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_NE(got.error().describe().find(c.error), std::string::npos) << got.error().describe();
        }
    }
}

}  // namespace
}  // namespace keld
