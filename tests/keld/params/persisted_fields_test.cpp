/*
 * Checks the fields that are stored with the plugin state, each a key with a JSON text. A test
 * builds a fresh PersistedFields, then reaches a field by member name or through all(), which
 * lists them in key order. save() gives the text, load() parses one and reports failure as an
 * error message, and read() exposes the typed value. The last test covers the helpers that pick
 * entries out of a stored key and text map by prefix or suffix.
 */
#include "keld/params/persisted_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "keld/records/tempo_divisions.h"

namespace keld {
namespace {

// Order matters, because entry i is compared with the field at position i of all(). Too many
// entries do not compile, and too few leave empty keys at the end that fail the comparison.
constexpr std::array<std::string_view, PERSISTED_FIELD_COUNT> KEYS{"editor-state",
                                                                   "preset-name",
                                                                   "theme",
                                                                   "theme-custom",
                                                                   "ui-scale",
                                                                   "ab-slots",
                                                                   "harm-snaps",
                                                                   "macros",
                                                                   "midi-map",
                                                                   "midi-map-opts",
                                                                   "midi-takeover",
                                                                   "scenes",
                                                                   "mod-cfg",
                                                                   "pad-cfg",
                                                                   "locks",
                                                                   "pitch-edits",
                                                                   "pitch-capture",
                                                                   "pitch-gains",
                                                                   "pitch-cuts",
                                                                   "pitch-fx",
                                                                   "pitch-shifts",
                                                                   "dbl-mirror",
                                                                   "harm-mirror",
                                                                   "section-copies",
                                                                   "section-copies-at",
                                                                   "section-copies-opts",
                                                                   "section-copies-names",
                                                                   "chain-locked",
                                                                   "section-opts",
                                                                   "chain-morph",
                                                                   "scene-chains",
                                                                   "copy-frozen",
                                                                   "harm-anchor",
                                                                   "arp-grid",
                                                                   "morph-path",
                                                                   "pe-capture-at",
                                                                   "pe-out",
                                                                   "chain-order",
                                                                   "ms-sync",
                                                                   "place-off",
                                                                   "section-names",
                                                                   "preset-base",
                                                                   "match-ref"};

TEST(PersistedFields, FortyThreeKeysInOrderAndEveryTextReadsBack) {
    // Starts from default values, so what is proved here is that a field can read the text of its
    // own initial state.
    PersistedFields fields(PersistedInit{});
    const auto all = fields.all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(KEYS[i]);
        EXPECT_EQ(all[i]->key(), KEYS[i]);
        const auto text = all[i]->save();
        // Stops here if there is no text, as the next line dereferences it.
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(all[i]->load(*text).has_value());
        // Saving again has to give the same characters. A field whose number format or member
        // order drifted between save and load would fail here.
        EXPECT_EQ(all[i]->save(), text);
    }
}

TEST(PersistedFields, InitialTexts) {
    // The theme number is set to 7 to show that the init values reach the fields. The missing
    // custom theme is saved as the JSON word null.
    PersistedFields fields(PersistedInit{.theme = 7, .custom_theme = std::nullopt});
    struct Case {
        const fw::PersistedField* field;
        std::string_view text;
    };
    // These are exact texts, with no spaces between tokens. A string keeps its JSON quotes, and
    // empty slots are written out as null, five for the harmony snapshots and four for the scenes.
    // The default chain order is not ascending: 12 and 13 sit next to 4, and 11 does not occur.
    const std::array cases{
        Case{&fields.editor_state, R"({"size":[1240,954]})"},
        Case{&fields.preset_name, R"("Init")"},
        Case{&fields.theme, "7"},
        Case{&fields.theme_custom, "null"},
        Case{&fields.ui_scale, "0.9"},
        Case{&fields.harm_snaps, "[null,null,null,null,null]"},
        Case{&fields.scenes, "[null,null,null,null]"},
        Case{&fields.midi_takeover, "2"},
        Case{&fields.midi_map, "[]"},
        Case{&fields.locks, "[]"},
        Case{&fields.harm_anchor, "3"},
        Case{&fields.pe_capture_at, "255"},
        Case{&fields.pe_out, "0"},
        Case{&fields.chain_order, "[0,1,2,3,12,4,13,5,6,7,8,9,10]"},
        Case{&fields.place_off, "0"},
        Case{&fields.chain_morph, R"({"a":null,"b":null,"gen":0})"},
        Case{&fields.scene_chains, "[]"},
        Case{&fields.copy_frozen, "[]"},
        Case{&fields.match_ref, "null"},
        Case{&fields.dbl_mirror, "false"},
    };
    // save() returns an optional, so a field that gives no text at all fails this comparison as
    // well.
    for (const auto& c : cases) EXPECT_EQ(c.field->save(), std::string(c.text)) << c.field->key();
}

TEST(PersistedFields, ArpGridAccentsEveryBeat) {
    PersistedFields fields(PersistedInit{});
    const auto grid = fields.arp_grid.read();
    // Both assertions must hold before the loop, which dereferences the grid and indexes it by
    // step.
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->size(), ARP_STEP_COUNT);
    for (std::size_t i = 0; i < grid->size(); ++i) {
        const ArpStep& s = (*grid)[i];
        EXPECT_TRUE(s.on);
        // Steps 0, 4, 8 and so on are the accented ones at full velocity, and the three steps
        // after each have 0.75.
        EXPECT_FLOAT_EQ(s.vel, i % 4 == 0 ? 1.0f : 0.75f) << "step " << i;
        EXPECT_EQ(s.oct, 0);
        EXPECT_EQ(s.semi, 0);
        EXPECT_FALSE(s.tie);
        EXPECT_FALSE(s.glide);
    }
}

TEST(PersistedFields, PadDefaults) {
    // Expected values for one pad. Mix, color and name follow a common rule and are checked in the
    // loop instead.
    struct Pad {
        std::uint64_t effect;
        float a, b, c;
    };
    // The effect number equals the row index. Note lengths are looked up by name through
    // division_value, so these rows follow the division table if its numbers move.
    const std::array<Pad, 9> want{{{0, division_value("1/4"), 0.6f, 0.8f},
                                   {1, 0.92f, 0.35f, 0.9f},
                                   {2, division_value("1/16"), 0.15f, 0.0f},
                                   {3, 0.22f, 0.08f, 0.0f},
                                   {4, 0.62f, 0.82f, 0.55f},
                                   {5, 0.62f, 0.35f, 0.5f},
                                   {6, 1.0f, 0.0f, 0.0f},
                                   {7, 0.45f, 0.85f, 0.0f},
                                   {8, 1.0f, 0.0f, 0.0f}}};
    // The arguments are a half-open range of pad indices, so 0 to 10 gives ten pads, one more than
    // the table has rows.
    const auto pads = build_pad_defaults(0, 10);
    ASSERT_EQ(pads.size(), 10u);
    for (std::size_t i = 0; i < pads.size(); ++i) {
        SCOPED_TRACE(i);
        // Pads past the table share its last row: pad 9 is looked up as min(9, 8) and therefore
        // expects effect 8.
        const Pad& w = want[std::min<std::size_t>(i, 8)];
        EXPECT_EQ(pads[i].effect, w.effect);
        EXPECT_FLOAT_EQ(pads[i].a, w.a);
        EXPECT_FLOAT_EQ(pads[i].b, w.b);
        EXPECT_FLOAT_EQ(pads[i].c, w.c);
        EXPECT_FLOAT_EQ(pads[i].mix, 1.0f);
        // Colors repeat in fours, so pad 5 has color 1.
        EXPECT_EQ(pads[i].color, i % 4);
        EXPECT_TRUE(pads[i].name.empty());
    }
    // An empty range and a reversed one both give no pads. Subtracting 5 from 2 in unsigned
    // arithmetic would otherwise ask for an enormous count.
    EXPECT_TRUE(build_pad_defaults(3, 3).empty());
    EXPECT_TRUE(build_pad_defaults(5, 2).empty());
    // Effects depend on the absolute pad index, not on the position in the result, so a range from
    // 6 starts with effect 6.
    EXPECT_EQ(build_pad_defaults(6, 8).front().effect, 6u);

    PersistedFields fields(PersistedInit{});
    const auto stored = fields.pad_cfg.read();
    ASSERT_TRUE(stored);
    // Ties the stored default to the builder checked above, comparing whole pads across the full
    // count.
    EXPECT_EQ(*stored, build_pad_defaults(0, PAD_COUNT));
}

TEST(PersistedFields, BadTextsLeaveTheFieldAsItWas) {
    PersistedFields fields(PersistedInit{});
    struct Case {
        fw::PersistedField* field;
        std::string_view text;
    };
    // The rows fail in different ways: a takeover value of 300, a negative chain entry, a name
    // without JSON quotes, cut-off JSON, a misspelled null, records that lack members, a pair with
    // one half and a fraction in the cut list.
    const std::array cases{
        Case{&fields.midi_takeover, "300"},     Case{&fields.chain_order, "[1,-2]"},
        Case{&fields.preset_name, "Init"},      Case{&fields.editor_state, "{"},
        Case{&fields.match_ref, "nul"},         Case{&fields.match_ref, R"(["Ref",{"any":[1,2]}])"},
        Case{&fields.ms_sync, R"([["rpre"]])"}, Case{&fields.theme_custom, R"({"name":"x"})"},
        Case{&fields.pitch_cuts, "[1.5]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->key());
        // Taken before the load so that a partial write is noticed. With "[1,-2]" the valid 1 must
        // not remain in the field after the -2 is refused.
        const auto before = c.field->save();
        const auto loaded = c.field->load(c.text);
        // The error text exists only on a failed load, so the test has to stop here if the load
        // succeeded.
        ASSERT_FALSE(loaded.has_value());
        // The message begins with the key and a colon, as in "midi-takeover: ", which tells the
        // reader which stored entry was refused.
        EXPECT_TRUE(loaded.error().starts_with(std::string(c.field->key()) + ": ")) << loaded.error();
        EXPECT_EQ(c.field->save(), before);
    }
}

TEST(PersistedFields, RecordTextsRoundTrip) {
    PersistedFields fields(PersistedInit{});
    struct Case {
        fw::PersistedField* field;
        std::string_view text;
    };
    // The inputs are already written the way save() writes them, or the comparison below would
    // fail on spelling alone. Whole floats keep their ".0", integers have none, and members come
    // in a fixed order. In the match reference the last band is 1.5, so a band list that lost its
    // end would be noticed.
    const std::array cases{
        Case{&fields.theme_custom, R"({"name":"Mine","slots":[[1,2,3],[255,0,9]]})"},
        Case{&fields.ms_sync, R"([["rpre",7],["atk",-1]])"},
        Case{&fields.copy_frozen, R"([[1,0,[["x2_g_1",0.5]]]])"},
        Case{&fields.midi_map_opts, R"([[7,0.0,1.0,2]])"},
        Case{&fields.pitch_fx, R"([[16,260]])"},
        Case{&fields.section_names, R"([["EQ","Bright"]])"},
        Case{
            &fields.match_ref,
            R"(["Ref",{"bands":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,1.5],"level_db":-20.0,"range_db":0.0,"crest_db":0.0,"tail_db":-60.0,"side_db":-60.0,"noise_db":-100.0,"active_s":0.0,"sib_hz":7000.0,"pitch_hz":0.0,"pitch_lo_hz":0.0,"off_cents":0.0,"sung":0.0,"onsets_ps":0.0,"chroma":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"plosives_pm":0.0,"breaths_pm":0.0,"breath_db":-60.0,"clip_frames":0}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->key());
        // Loading replaces the default, so the saved text that follows must come from the input
        // and not from the initial value.
        ASSERT_TRUE(c.field->load(c.text).has_value());
        EXPECT_EQ(c.field->save(), std::string(c.text));
    }
    // The array form of a custom theme reads too; it is written back as an object.
    ASSERT_TRUE(fields.theme_custom.load(R"(["Mine",[[1,2,3]]])").has_value());
    // The array form carries no member names, so its parts are taken by position: first the name,
    // then the slots.
    EXPECT_EQ(fields.theme_custom.save(), std::string(R"({"name":"Mine","slots":[[1,2,3]]})"));
}

TEST(PersistedFields, KeyHelpersKeepMapOrder) {
    // A std::map iterates in key order, and the helpers are expected to hand their results back in
    // that order.
    const std::map<std::string, std::string> stored{{"a_3", "1"},           {"b_13", "2"},
                                                    {"c_3", "3"},           {"x2:chain-order", "[0]"},
                                                    {"x2:ui-scale", "1.0"}, {"x3:ui-scale", "2.0"}};
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The underscore belongs to the suffix. "b_13" ends in 3 but not in "_3", so element 13 is not
    // mistaken for element 3.
    EXPECT_EQ(strip_key_suffix(stored, "_3"), (Entries{{"a", "1"}, {"c", "3"}}));
    EXPECT_EQ(strip_key_suffix(stored, "_13"), (Entries{{"b", "2"}}));
    // The prefix is cut off the returned keys, and the entry under "x3:" stays out.
    EXPECT_EQ(strip_key_prefix(stored, "x2:"), (Entries{{"chain-order", "[0]"}, {"ui-scale", "1.0"}}));
    // A prefix that matches nothing gives an empty list, not an error.
    EXPECT_TRUE(strip_key_prefix(stored, "x6:").empty());
}

}  // namespace
}  // namespace keld
