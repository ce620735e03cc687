/*
 * Checks the JSON form of AbState and of the AbExtra records it may hold. Reading accepts an
 * object or a positional array and either gives a whole record or an error that names the path to
 * the bad value. Writing is tested by exact text at both ends and by writing a record that was
 * read back, since the records can't be compared directly. The helpers turn a record or an error
 * into one line of text, which lets good and bad inputs share one table. The last test covers
 * values that JSON numbers can't express.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "keld/records/ab_state_json.h"
#include "keld/records/chain_records_json.h"
#include "keld/records/mod_config_json.h"

namespace keld {
namespace {

// Gives each of the 14 members a value, so that the round trip would notice one that is dropped. A
// member added to the record should get a value here too, or its loss goes unseen.
AbExtra full_extra() {
    AbExtra x;
    x.preset_name = "Airy Pop";
    x.mod_cfg.routes.push_back(ModRoute{.target = "rsize", .src = 4, .depth = 0.5f, .curve = {}});
    x.macros = {MacroDef{.name = "M1", .targets = {{"rmix", 0.0f, 1.0f}}}};
    x.pad_cfg = {
        PadConfig{.effect = 3, .a = 0.22f, .b = 0.08f, .c = 0.0f, .mix = 1.0f, .name = "Stop", .color = 3}};
    x.arp_grid = {ArpStep{},
                  ArpStep{.on = false, .vel = 0.25f, .oct = -2, .semi = 7, .tie = true, .glide = true}};
    // The order is deliberately not ascending, so a reader that sorted it would be caught.
    x.chain_order = {0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    x.section_names = {{"REVERB", "Hall"}};
    x.scenes = {std::nullopt, ParamSnapshot{{"hpf", 80.0f}}, std::nullopt, std::nullopt};
    x.harm_snaps = {ParamSnapshot{}};
    x.dbl_mirror = true;
    x.harm_mirror = true;
    // The largest value of its type, as is place_off below; a narrower or signed type on the way
    // would change them.
    x.harm_anchor = 255;
    x.morph_path = {{0.25f, 0.75f}};
    x.place_off = 4294967295u;
    return x;
}

// Which members of an AbState differ from a fresh one, as text; the record has no operator==
// because ArpStep has none.
std::string account(const AbState& s) {
    // Lists are given by size and extras by presence, which is enough to tell the table's cases
    // apart. The share is printed by the JSON number function, so zero reads "0.0".
    return "active " + std::to_string(s.active) + " a " + std::to_string(s.a.size()) + " b " +
           std::to_string(s.b.size()) + " xa " + (s.xa ? "some" : "none") + " xb " +
           (s.xb ? "some" : "none") + " share " + f32_json_text(s.share);
}

// A failed read becomes a line starting with "error: ", so the table can hold both outcomes as
// plain text.
std::string read_account(const std::string& text) {
    const auto s = json_read_text<AbState>(text);
    return s ? account(*s) : "error: " + s.error().describe();
}

TEST(AbStateJson, ReadsOrFailsAsAWhole) {
    struct Case {
        std::string text, want;
    };
    // In an object the keys may come in any order, unknown ones are skipped and a repeated one is
    // an error. In an array the last three elements may be left off: three are accepted, two or
    // seven are not. For "xa" and "xb" null means none while {} means a fresh extra. Error paths
    // show keys and positions, so "xa.scenes[1][0][1]" is the value in the first pair of the
    // second scene.
    const std::array cases{
        Case{R"({"active":0,"a":[],"b":[]})", "active 0 a 0 b 0 xa none xb none share 0.0"},
        Case{R"({"b":[],"xb":null,"a":[["hpf",1]],"active":7,"share":0.75})",
             "active 7 a 1 b 0 xa none xb none share 0.75"},
        Case{R"({"active":0,"a":[],"b":[],"xa":{},"junk":[{"a":1},{"b":[null]}]})",
             "active 0 a 0 b 0 xa some xb none share 0.0"},
        Case{R"([1,[["hpf",0.5]],[]])", "active 1 a 1 b 0 xa none xb none share 0.0"},
        Case{R"([1,[],[],null,{},0.5])", "active 1 a 0 b 0 xa none xb some share 0.5"},
        Case{R"({"active":0,"a":[]})", "error: missing field `b`"},
        Case{R"({"active":0,"active":1,"a":[],"b":[]})", "error: duplicate field `active`"},
        Case{R"([1,[]])", "error: invalid length 2, expected struct AbState with 6 elements"},
        Case{R"([1,[],[],null,null,0.5,0])",
             "error: invalid length 7, expected struct AbState with 6 elements"},
        Case{R"({"active":1.0,"a":[],"b":[]})",
             "error: active: invalid type: floating point `1.0`, expected u64"},
        Case{R"({"active":-1,"a":[],"b":[]})", "error: active: invalid value: integer `-1`, expected u64"},
        Case{R"({"active":0,"a":[],"b":[],"share":null})", "error: share: invalid type: null, expected f32"},
        Case{R"({"active":0,"a":[],"b":[],"xa":{"harm_anchor":256}})",
             "error: xa.harm_anchor: invalid value: integer `256`, expected u8"},
        Case{R"({"active":0,"a":[],"b":[],"xb":{"mod_cfg":{"routes":[{"target":"x","src":1}]}}})",
             "error: xb.mod_cfg.routes[0]: missing field `depth`"},
        Case{R"({"active":0,"a":[],"b":[],"xa":{"pad_cfg":[[0,0,0,0]]}})",
             "error: xa.pad_cfg[0]: invalid length 4, expected struct PadConfig with 7 elements"},
        Case{R"({"active":0,"a":[],"b":[],"xa":{"scenes":[null,[["x",null]]]}})",
             "error: xa.scenes[1][0][1]: invalid type: null, expected f32"},
        Case{R"({"active":0,"a":[],"b":[],"xa":[]} x)", "error: parse error"},
        Case{"7", "error: invalid type: integer `7`, expected struct AbState"},
    };
    for (const auto& c : cases) {
        const std::string got = read_account(c.text);
        // Compares the beginning alone, so an entry may leave off the tail of a message, such as
        // the details after "parse error".
        EXPECT_TRUE(got.starts_with(c.want)) << c.text << "\n got: " << got << "\nwant: " << c.want;
    }
}

TEST(AbStateJson, AnEmptyExtraIsAFreshOneWithTheDefaultModulation) {
    const auto s = json_read_text<AbState>(R"({"active":0,"a":[],"b":[],"xa":{}})").value();
    ASSERT_TRUE(s.xa.has_value());
    // The modulation of an empty extra is the default configuration, which the reader has to fill
    // in when the key is missing.
    EXPECT_EQ(s.xa->mod_cfg, mod_config_default());
    // Comparing the written texts stands in for the missing operator==.
    EXPECT_EQ(json_write_text(*s.xa), json_write_text(AbExtra{}));

    // One key given, the other members keep their defaults.
    const auto x = json_read_text<AbExtra>(R"({"place_off":7})").value();
    EXPECT_EQ(x.place_off, 7u);
    AbExtra want;
    want.place_off = 7;
    EXPECT_EQ(json_write_text(x), json_write_text(want));
    EXPECT_EQ(json_read_text<AbExtra>(R"({"harm_anchor":255})").value().harm_anchor, 255);
    // The positional form with all 14 elements is accepted; the next check adds a fifteenth and is
    // refused.
    EXPECT_TRUE(json_read_text<AbExtra>(R"(["",{},[],[],[],[],[],[],[],false,false,0,[],0])").has_value());
    EXPECT_EQ(
        json_read_text<AbExtra>(R"(["",{},[],[],[],[],[],[],[],false,false,0,[],0,0])").error().describe(),
        "invalid length 15, expected struct AbExtra with 14 elements");
}

TEST(AbStateJson, ScenesKeepTheirNulls) {
    // The position of a scene is its slot, so dropping the nulls would move the second scene to
    // the first place.
    const auto x = json_read_text<AbExtra>(R"({"scenes":[null,[["hpf",1]],null,null]})").value();
    ASSERT_EQ(x.scenes.size(), 4u);
    EXPECT_FALSE(x.scenes[0].has_value());
    EXPECT_EQ(x.scenes[1].value(), (ParamSnapshot{{"hpf", 1.0f}}));
    EXPECT_FALSE(x.scenes[2].has_value());
    EXPECT_FALSE(x.scenes[3].has_value());
}

TEST(AbStateJson, RoundTripsWithBothExtras) {
    // One extra is full and the other fresh, so set members and defaults are both written and
    // read.
    AbState s{.active = 3,
              .a = {{"hpf", 0.1f}},
              .b = {{"hpf", 120.5f}, {"gain", -3.0f}},
              .xa = full_extra(),
              .xb = AbExtra{},
              .share = 0.6f};
    const std::string text = json_write_text(s);
    // 0.1f is written as 0.1, the short form of the float, and not with the digits it would have
    // as a double.
    EXPECT_TRUE(text.starts_with(
        R"({"active":3,"a":[["hpf",0.1]],"b":[["hpf",120.5],["gain",-3.0]],"xa":{"preset_name":"Airy Pop","mod_cfg":{"routes":[{"target":"rsize",)"))
        << text.substr(0, 200);
    // The end of the text shows the fresh extra: its empty and zero members are written out, not
    // left off.
    EXPECT_TRUE(text.ends_with(
        R"("dbl_mirror":false,"harm_mirror":false,"harm_anchor":0,"morph_path":[],"place_off":0},"share":0.6})"))
        << text.substr(text.size() - 200);
    const auto back = json_read_text<AbState>(text);
    ASSERT_TRUE(back.has_value()) << back.error().describe();
    // Equal text after a second write covers the members that have no comparison of their own. A
    // value lost in the very first write would pass here, which is why single members are compared
    // as well.
    EXPECT_EQ(json_write_text(*back), text);
    EXPECT_EQ(back->a, s.a);
    EXPECT_EQ(back->b, s.b);
    EXPECT_EQ(back->xa->mod_cfg, s.xa->mod_cfg);
    EXPECT_EQ(back->xa->pad_cfg, s.xa->pad_cfg);
    EXPECT_EQ(back->xa->macros, s.xa->macros);
    EXPECT_EQ(back->xa->morph_path, s.xa->morph_path);
    EXPECT_EQ(back->xa->arp_grid[1].semi, 7);
    EXPECT_EQ(back->xa->place_off, 4294967295u);
    EXPECT_EQ(back->share, 0.6f);

    AbState fresh;
    // A fresh state still writes its six keys, with null for the missing extras.
    EXPECT_EQ(json_write_text(fresh), R"({"active":0,"a":[],"b":[],"xa":null,"xb":null,"share":0.0})");
}

TEST(AbStateJson, NonFiniteValuesAreWrittenSoThatSlotsSurvive) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and infinity have no JSON number, and the reader refuses null where it expects an f32.
    // Written as null, one such value would make the whole state unreadable, both slots included.
    AbState s{
        .active = 2, .a = {{"hpf", nan}}, .b = {}, .xa = full_extra(), .xb = std::nullopt, .share = nan};
    s.xa->morph_path[0] = {nan, 0.5f};
    s.xa->mod_cfg.env_ceil = -std::numeric_limits<float>::infinity();
    const auto back = json_read_text<AbState>(json_write_text(s));
    ASSERT_TRUE(back.has_value()) << back.error().describe();
    // The NaN values come back as 0, in the share, in a parameter and in a path point, whose
    // second number stays at 0.5.
    EXPECT_EQ(back->share, 0.0f);
    EXPECT_EQ(back->a[0].value, 0.0f);
    EXPECT_EQ(back->xa->morph_path[0], (std::tuple<float, float>{0.0f, 0.5f}));
    // Negative infinity comes back as -9 here, not as 0.
    EXPECT_EQ(back->xa->mod_cfg.env_ceil, -9.0f);
}

}  // namespace
}  // namespace keld
