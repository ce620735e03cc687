/*
 * Checks the rules that turn a typed request into parameter changes, first as tables and then
 * through the parser. The table tests compare labels, keywords and changes with copies written out
 * here, and hold ids and values against the real parameter map. The parser tests type a request
 * and read the reply, which quotes the labels of the rules that fired. Rules are numbered from 1
 * here, so rule n is INTENT_RULES[n - 1]. A rule inserted in the middle therefore shifts the label
 * list, the copied rows, the expected replies and the index used for the reset rule.
 */
#include "keld/assistant/intent_rules.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keld/assistant/request_classify.h"
#include "keld/assistant/request_text.h"
#include "keld/assistant/sound_request.h"
#include "keld/params/keld_params.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/params_init.h"

namespace keld {
namespace {

// The labels, in table order: the replies quote them and the order decides what fires first.
constexpr std::array<std::string_view, INTENT_RULE_COUNT> LABELS{
    "switched to a Church reverb",                                                                // 1
    "switched to a Forest reverb",                                                                // 2
    "switched to a Spring reverb",                                                                // 3
    "switched to the Vintage Digital (250-style) reverb",                                         // 4
    "switched to the Gated 80s reverb",                                                           // 5
    "switched to an Ambience reverb",                                                             // 6
    "switched to an Arena reverb",                                                                // 7
    "switched to a Tile Room reverb",                                                             // 8
    "switched to a Cave reverb",                                                                  // 9
    "switched to a Bloom reverb (the tail swells in)",                                            // 10
    "added a Church layer under your reverb (Layer B)",                                           // 11
    "put a Stutter in rack slot 1 (press HOLD in the Rack tab)",                                  // 12
    "turned on the multiband compressor",                                                         // 13
    "turned on the Vocal Rider",                                                                  // 14
    "added throat and lowered the formant",                                                       // 15
    "reduced nasal tone",                                                                         // 16
    "added air to the sides",                                                                     // 17
    "shifted the harmony gender higher",                                                          // 18
    "shifted the harmony gender lower",                                                           // 19
    "set reverb/delay ducking to follow the sidechain beat",                                      // 20
    "eased the tuning off",                                                                       // 21
    "tightened the tuning",                                                                       // 22
    "darkened the tone",                                                                          // 23
    "brightened it up",                                                                           // 24
    "added air on top",                                                                           // 25
    "cleared out the mud",                                                                        // 26
    "added warmth and body",                                                                      // 27
    "opened up the space",                                                                        // 28
    "brought it closer and drier",                                                                // 29
    "added more delay",                                                                           // 30
    "pulled the delay back",                                                                      // 31
    "widened it with doubles",                                                                    // 32
    "gave it more room with the imager",                                                          // 33
    "narrowed the image",                                                                         // 34
    "compressed it harder",                                                                       // 35
    "relaxed the compression",                                                                    // 36
    "added distortion",                                                                           // 37
    "added ensemble",                                                                             // 38
    "added grit and saturation",                                                                  // 39
    "cleaned up the saturation",                                                                  // 40
    "tamed the plosive pops",                                                                     // 41
    "turned up the leveler",                                                                      // 42
    "deepened the voice (formant down)",                                                          // 43
    "lifted the voice (formant up)",                                                              // 44
    "added an octave-down layer",                                                                 // 45
    "added an octave-up layer",                                                                   // 46
    "tamed harshness and S's",                                                                    // 47
    "added a lo-fi phone character",                                                              // 48
    "added chorus shimmer",                                                                       // 49
    "added phaser movement",                                                                      // 50
    "turned on breath control",                                                                   // 51
    "turned on the 60 Hz hum remover",                                                            // 52
    "turned on the Noise Remover (Cleanup > Restore, adds ~21 ms while on; check HEAR REMOVED)",  // 53
    "turned on the Room Remover (Cleanup > Restore, adds ~21 ms while on)",                       // 54
    "turned on the noise gate",                                                                   // 55
    "turned the output up",                                                                       // 56
    "turned the output down",                                                                     // 57
    "added a harmony a 3rd above",                                                                // 58
    "stacked a 3rd and 5th harmony",                                                              // 59
    "turned the harmonies off",                                                                   // 60
    "added rhythmic delay taps",                                                                  // 61
    "tightened the output limiter",                                                               // 62
    "added shimmer to the reverb",                                                                // 63
    "added vibrato",                                                                              // 64
    "switched to a hall reverb",                                                                  // 65
    "turned on the de-clicker",                                                                   // 66
    "added exciter sparkle",                                                                      // 67
    "set up parallel compression",                                                                // 68
    "reset to a clean start",                                                                     // 69
    "turned on SMOOTH (Dynamics > SMOOTH) to pull back the rings and harsh spots",                // 70
    "turned on SMOOTH with extra work on the lows, for the room boom",                            // 71
    "stacked compression: FET catches the peaks, then Opto smooths, then SMOOTH tames what sticks out (for "
    "more stages, click + on the chain tabs and add Dynamics 2)",                        // 72
    "added gentle Glue compression (bus style, low ratio) on Comp 2",                    // 73
    "caught the peaks with a fast compressor",                                           // 74
    "switched to an aggressive FET (1176-style) compressor",                             // 75
    "switched to a smooth opto (LA-2A-style) compressor",                                // 76
    "switched to a tight VCA compressor",                                                // 77
    "switched to a warm vari-mu (tube) compressor",                                      // 78
    "set up serial compression (fast FET, then smooth opto)",                            // 79
    "made the attack faster",                                                            // 80
    "made the attack slower (more punch through)",                                       // 81
    "made the release faster",                                                           // 82
    "made the release slower (less pumping)",                                            // 83
    "raised the ratio",                                                                  // 84
    "lowered the ratio",                                                                 // 85
    "dipped the low-mids (around 300 Hz)",                                               // 86
    "dipped the honky mids (around 900 Hz)",                                             // 87
    "added body and chest",                                                              // 88
    "brought the presence forward",                                                      // 89
    "raised the low cut",                                                                // 90
    "rolled off the top end",                                                            // 91
    "added an expensive top-end sheen",                                                  // 92
    "added tape saturation",                                                             // 93
    "added tube saturation",                                                             // 94
    "added console saturation",                                                          // 95
    "added a slapback echo",                                                             // 96
    "made the echo ping-pong",                                                           // 97
    "set a dotted-eighth echo",                                                          // 98
    "set a quarter-note echo",                                                           // 99
    "made the reverb tail longer",                                                       // 100
    "made the reverb tail shorter",                                                      // 101
    "added pre-delay (the reverb starts after the word)",                                // 102
    "switched to a plate reverb",                                                        // 103
    "switched to a room reverb",                                                         // 104
    "added a Haas widening",                                                             // 105
    "made the width mono-safe",                                                          // 106
    "made it a megaphone / radio voice",                                                 // 107
    "made it intimate and close",                                                        // 108
    "set it up as an ad-lib (thinner, wider, more echo)",                                // 109
    "set it up as a background vocal (pushed back, wider, darker)",                      // 110
    "set it up as a lead vocal (centered, upfront, controlled)",                         // 111
    "made it a robot voice",                                                             // 112
    "turned on AUTO THROW (the last word of each line echoes)",                          // 113
    "switched to a Vocal Booth reverb",                                                  // 114
    "switched to a Dark Plate reverb",                                                   // 115
    "switched Comp 1 to the Peak type (fast, catches the very top)",                     // 116
    "switched Comp 1 to the Feedback type (smooth, vintage)",                            // 117
    "switched Comp 1 to the Diode type (gritty, Neve-bridge style)",                     // 118
    "switched Comp 1 to Upward (lifts the quiet words, leaves the loud ones)",           // 119
    "switched Comp 1 to Glue (bus style)",                                               // 120
    "turned on the CLIPPER before the limiter (+3 dB push, medium-soft)",                // 121
    "MIC MODELER: U87-style sound (pick the mic you used in the MIC MODELER panel)",     // 122
    "MIC MODELER: C12-style sound (pick the mic you used in the MIC MODELER panel)",     // 123
    "MIC MODELER: U47-style sound (pick the mic you used in the MIC MODELER panel)",     // 124
    "MIC MODELER: 251-style sound (pick the mic you used in the MIC MODELER panel)",     // 125
    "MIC MODELER: TLM103-style sound (pick the mic you used in the MIC MODELER panel)",  // 126
    "MIC MODELER: C414-style sound (pick the mic you used in the MIC MODELER panel)",    // 127
    "MIC MODELER: SM7B-style sound (pick the mic you used in the MIC MODELER panel)",    // 128
    "MIC MODELER: RE20-style sound (pick the mic you used in the MIC MODELER panel)",    // 129
    "MIC MODELER: ribbon-style sound (pick the mic you used in the MIC MODELER panel)",  // 130
    "MIC MODELER: your USB mic's harsh top taken out",                                   // 131
    "MIC MODELER: your laptop / phone mic's coloring taken out",                         // 132
    "MIC MODELER: your SM58's coloring taken out",                                       // 133
};

// Rows whose keywords and changes are fixed, changes written "id = v" (Set) or "id +v" (Add).
struct Telling {
    // Counted from 1, like the numbers beside LABELS; the test subtracts 1 to reach the table row.
    std::size_t rule;
    // The whole list is compared, so the order matters as well as the words.
    std::vector<std::string_view> keywords;
    // Items are separated by a comma and one space, in the order of the rule's own list. A rule
    // without changes is written "(none)". parse_changes reads this form.
    std::string_view changes;
};

// Cuts off one item at a time at ", ", then splits it at its first space into an id and the rest.
// A rest that starts with "= " becomes a Set through to(), and anything else an Add through by().
// So "rev_on = 1, rev +8" gives to("rev_on", 1) and by("rev", 8), and "air -3" gives by("air",
// -3). The ids passed on are views into the text, so the text should outlive the result; the rows
// here use string literals.
std::vector<ParamChange> parse_changes(std::string_view text) {
    std::vector<ParamChange> out;
    // Without this early return the word would be read as an item. It has no space, so space would
    // be npos, npos + 1 would wrap to 0, and a step of 0 on an id called "(none)" would come out.
    if (text == "(none)") return out;
    while (!text.empty()) {
        const std::size_t comma = text.find(", ");
        // For the last item comma is npos, and substr then takes everything up to the end.
        const std::string_view item = text.substr(0, comma);
        const std::size_t space = item.find(' ');
        const std::string_view id = item.substr(0, space);
        std::string_view rest = item.substr(space + 1);
        // The sign alone does not tell the two kinds apart: "hlev_1 = -9" sets the value to -9,
        // while "thr -4" lowers it by 4.
        const bool set = rest.starts_with("= ");
        if (set) rest.remove_prefix(2);
        // std::from_chars accepts a leading minus but no leading plus. With the plus left in, "+8"
        // would not be read and value would stay 0.
        if (rest.starts_with('+')) rest.remove_prefix(1);
        float value = 0;
        // std::from_chars takes the point as the decimal sign whatever the locale, so "2.5" reads
        // the same on each machine.
        std::from_chars(rest.data(), rest.data() + rest.size(), value);
        out.push_back(set ? to(id, value) : by(id, value));
        // This has to come before the cut below: npos + 2 wraps to 1, which would drop a single
        // character and send the rest of the last item round the loop again.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 2);
    }
    return out;
}

// The labels are checked for the whole table, the keywords and changes for the selected rows only.
// A change to a selected rule has to be made here too, which keeps an accidental edit of the table
// from passing unnoticed.
TEST(IntentRules, LabelsInOrderAndTheTellingRows) {
    // The check does not stop at the first mismatch. When a rule has been inserted or removed, the
    // first number reported shows where, and the ones after it are mostly the same shift.
    for (std::size_t i = 0; i < INTENT_RULE_COUNT; ++i)
        EXPECT_EQ(INTENT_RULES[i].label, LABELS[i]) << "rule " << i + 1;
    // Some keywords stand in two rows on purpose of the table's matching, which lets several rules
    // fire at once: "cathedral" is in rules 1 and 65, "shimmer" in 49 and 63, "serial compression"
    // in 72 and 79. WhatFiresForTypicalRequests holds the replies for these, so moving such a word
    // out of one row changes a result there too.
    const std::vector<Telling> telling{
        Telling{.rule = 1,
                .keywords = {"church reverb", "cathedral", "church"},
                .changes = "rev_on = 1, revk = 4, rev +8, rsize = 75"},
        Telling{.rule = 3, .keywords = {"spring reverb", "spring"}, .changes = "rev_on = 1, revk = 6"},
        Telling{.rule = 23,
                .keywords = {"darker", "dark", "less bright", "duller", "moodier", "moody"},
                .changes = "air -3, pres -1.5, low +1.5, dlytone -1500, rdamp +15"},
        Telling{.rule = 24,
                .keywords = {"brighter", "bright", "crisper", "crisp", "clearer", "more clarity", "lighter"},
                .changes = "air +2.5, pres +2, low -1"},
        Telling{.rule = 25,
                .keywords = {"airy", "more air", "breathy", "airier", "silky"},
                .changes = "air +3.5, deess +10"},
        Telling{.rule = 26,
                .keywords = {"muddy", "boxy", "less mud", "clean up the low", "too much low", "boomy"},
                .changes = "hpf +40, eq_on = 1, on_4 = 1, t_4 = 0, g_4 -3, f_4 = 320, low -1.5"},
        Telling{.rule = 28,
                .keywords = {"more reverb", "wetter", "bigger room", "more space", "bigger", "more verb",
                             "spacey", "spacy"},
                .changes = "rev_on = 1, rev +12, rsize +10"},
        Telling{.rule = 32,
                .keywords = {"wider", "more stereo", "spread", "stack", "doubles", "double it", "doubled"},
                .changes = "dbl_on = 1, i_on = 1, dbl +20, whigh +25, wmid +15"},
        Telling{.rule = 35,
                .keywords = {"more compression", "punchier", "punchy", "more punch", "squash",
                             "louder in the mix", "more consistent"},
                .changes = "d_on = 1, thr -4, ratio +1.5, mkup +2"},
        Telling{.rule = 47,
                .keywords = {"harsh", "sibilant", "esses", "ess", "too sharp", "piercing", "de-ess",
                             "less esses"},
                .changes = "ds_on = 1, deess +20, pres -1.5"},
        Telling{.rule = 49, .keywords = {"chorus", "shimmer", "lush"}, .changes = "f_on = 1, cho +18"},
        Telling{.rule = 54,
                .keywords = {"remove room", "room remover", "dereverb", "de-reverb", "remove the reverb",
                             "remove reverb", "roomy", "too much room", "echoey room", "bedroom sound",
                             "sounds like a bedroom", "boxy room", "closet"},
                .changes = "rroom = 1, rramt = 50"},
        Telling{.rule = 58,
                .keywords = {"harmony", "harmonies", "harmonize", "add a third", "3rds", "thirds"},
                .changes = "t_on = 1, h_on = 1, hon_1 = 1, hint_1 = 2, hlev_1 = -9"},
        Telling{.rule = 60,
                .keywords = {"no harmony", "remove harmony", "kill the harmony"},
                .changes = "h_on = 0"},
        Telling{.rule = 63,
                .keywords = {"shimmer", "heavenly", "angelic", "glow"},
                .changes = "rev_on = 1, shim +30, rev +8"},
        Telling{.rule = 65,
                .keywords = {"hall", "concert hall", "cathedral"},
                .changes = "rev_on = 1, revk = 1, rsize +15"},
        Telling{.rule = 69, .keywords = {"reset", "start over", "from scratch", "init"}, .changes = "(none)"},
        Telling{.rule = 71,
                .keywords = {"boomy room", "room boom", "room modes", "boxy room"},
                .changes = "sm_on = 1, sm_lo = 160, sm_amt +10"},
        Telling{.rule = 72,
                .keywords = {"three compressors", "3 compressors", "triple compression", "serial compression",
                             "stack compressors", "stack three compressors", "stacked compression"},
                .changes =
                    "d_on = 1, ckind = 1, thr = -24, ratio = 4, atk = 3, rel = 60, mkup = 4, c2_on = 1, "
                    "c2kind = 2, thr2 = -18, ratio2 = 2.5, atk2 = 25, rel2 = 400, mkup2 = 2, sm_on = 1"},
        Telling{.rule = 79,
                .keywords = {"serial compression", "two compressors", "double compression",
                             "stack compressors", "compress twice"},
                .changes = "d_on = 1, ckind = 1, thr = -16, ratio = 4, atk = 2, rel = 60, c2_on = 1, c2kind "
                           "= 2, thr2 = -20, ratio2 = 2.5, atk2 = 10, rel2 = 200"},
        Telling{.rule = 96,
                .keywords = {"slapback", "slap back", "slap delay", "rockabilly"},
                .changes = "dly_on = 1, dly = 18, dlydiv = 0, dlyfb = 8"},
        Telling{.rule = 98,
                .keywords = {"dotted eighth", "dotted 8th", "dotted 1/8", "1/8 dotted", "edge delay"},
                .changes = "dly_on = 1, dlydiv = 12, dly +10, dlyfb = 35"},
        Telling{.rule = 111,
                .keywords = {"lead vocal", "main vocal", "lead keld", "main keld"},
                .changes = "d_on = 1, thr -3, e_on = 1, pres +1.5, rev -5, dbl -10"},
        Telling{.rule = 113,
                .keywords = {"auto throw", "autothrow", "throw the last word", "echo the last word",
                             "end of line echo"},
                .changes = "dly_on = 1, athrow = 1, athrowlv = 70"},
        Telling{.rule = 128,
                .keywords = {"sm7b", "sm7", "sm 7b"},
                .changes = "micon = 1, micto = 7, mictodb = 0"},
    };
    // Pins the number of rows, so that one lost in an edit is noticed. Raise it when adding a row.
    ASSERT_EQ(telling.size(), 25u);
    for (const Telling& row : telling) {
        SCOPED_TRACE("rule " + std::to_string(row.rule));
        const AssistRule& rule = INTENT_RULES[row.rule - 1];
        const auto keywords = rule.keyword_list();
        // Copying into a vector of the row's own type lets one comparison cover length, order and
        // text, and lets the test print both lists when they differ.
        EXPECT_EQ(std::vector<std::string_view>(keywords.begin(), keywords.end()), row.keywords);
        const auto changes = rule.change_list();
        // Kind, id and value are all built by the same to() and by() helpers on the expected side.
        // Rule 65 must therefore hold rsize as a step of +15; setting it to 15 would be a
        // different change and fail.
        EXPECT_EQ(std::vector<ParamChange>(changes.begin(), changes.end()), parse_changes(row.changes));
    }
}

// Every id a table names is a parameter of the map; Set values lie in the parameter's range and Add
// steps stay modest.
TEST(IntentRules, EveryIdIsAParameterAndEveryValueFitsIt) {
    // The pointers collected below come from this object's parameters, so it has to live until the
    // end of the test.
    const auto params = keld_params_default(true);
    const fw::ParamList map = param_map(*params);
    // std::less<> lets find and contains take a string_view directly, without building a
    // std::string for each lookup.
    std::map<std::string, const fw::Param*, std::less<>> by_id;
    for (const fw::ParamEntry& e : map) by_id.emplace(e.id, e.param);
    // One check serves the rules and the recipes, and the control switches as well. It is a lambda
    // returning nothing, so a failed ASSERT inside leaves only this call: the loops go on and
    // report further bad ids in the same run.
    const auto check = [&](const ParamChange& c, std::string_view where) {
        SCOPED_TRACE(std::string(where) + ": " + std::string(c.id));
        const auto it = by_id.find(c.id);
        // This must come before the range is read, because an unknown id leaves it at end(), which
        // cannot be dereferenced.
        ASSERT_NE(it, by_id.end());
        // The range is found by mapping the normalised ends 0 and 1 to plain values. A mapping may
        // run downwards, so lo can be the larger; that is why min and max are used below and the
        // width is taken as an absolute value.
        const float lo = it->second->normalized_to_plain(0.0), hi = it->second->normalized_to_plain(1.0);
        if (c.kind == ChangeKind::Set) {
            // Both ends count as inside, so a switch that runs from 0 to 1 may be set to either.
            EXPECT_GE(c.value, std::min(lo, hi));
            EXPECT_LE(c.value, std::max(lo, hi));
        } else {
            // A step of 0 would make a rule claim a change that does nothing.
            EXPECT_NE(c.value, 0.0f);
            // A step in either direction may cover at most 40 % of the range. On a parameter from
            // -10 to 10 the width is 20, so 8 passes and 9 fails. What is bounded is the step
            // alone; the value it is added to is not known here.
            EXPECT_LE(std::abs(c.value), 0.4f * std::abs(hi - lo));
        }
    };
    for (const AssistRule& rule : INTENT_RULES)
        for (const ParamChange& c : rule.change_list()) check(c, rule.label);
    for (const ProRecipe& recipe : PRO_RECIPES)
        for (const ParamChange& c : recipe.changes) check(c, recipe.label);
    // These rows give only a switch id and a name, so each is checked as if it were being set to
    // 1. That tests both that the id exists and that 1 lies in its range.
    for (const ControlSwitchName& row : CONTROL_SWITCH_NAMES) check(to(row.switch_id, 1), row.name);
    // Only the id can be checked here, as no value is taken from the row.
    for (const ParamPhrase& row : PARAM_PHRASES) EXPECT_TRUE(by_id.contains(row.id)) << row.phrase;
    for (const std::string_view id : {"dlydiv", "key", "scale"}) EXPECT_TRUE(by_id.contains(id)) << id;
    // Every division a word names has its own step (an unknown name would read as "1/4").
    for (const DelayDivisionWord& row : DELAY_DIVISION_WORDS)
        if (row.division != "1/4") {
            // The index of "?" stands for any unknown name, so a misspelt division would give the
            // same index and fail. "1/4" has to be skipped because its own index is that fallback,
            // and a correct row would look like a wrong one.
            EXPECT_NE(division_index(row.division), division_index("?")) << row.word;
        }
}

// Looks up the preset behind each alias and then compares its name, so an alias must spell the
// preset exactly as the preset spells itself, even if the lookup were to accept less.
TEST(IntentRules, EveryStyleAliasNamesAFactoryPreset) {
    for (const StyleAlias& alias : STYLE_ALIASES) {
        const FactoryPreset* preset = find_factory_preset(alias.preset);
        // Stops the test at the first missing preset, since the next line reads through the
        // pointer.
        ASSERT_NE(preset, nullptr) << alias.key;
        EXPECT_EQ(preset->name, alias.preset);
    }
}

// What the user types reaches the rule it names: every keyword is in normalised form, and typed
// alone it fires its own rule (no style, recipe, negation or earlier test takes it).
TEST(IntentRules, EveryKeywordFiresItsOwnRule) {
    // Walks through each rule and each of its keywords, so a keyword added to the table is covered
    // without a change here. The trace names the keyword that failed.
    for (const AssistRule& rule : INTENT_RULES) {
        for (const std::string_view keyword : rule.keyword_list()) {
            SCOPED_TRACE(std::string(keyword));
            // The limit applies to the rule's whole list, although it is checked once for each
            // keyword.
            EXPECT_LE(rule.keyword_list().size(), MAX_RULE_KEYWORDS);
            // This passes over spellings such as "dotted 1/8" and "1/8 dotted" in rule 98. The
            // same rule is still reached through "dotted eighth".
            if (keyword.find('/') != std::string_view::npos) continue;  // never whole words
            // The first two stand in rule 111 and the third in rule 28. They skip both checks
            // below; any other keyword that normalisation alters fails on the next one.
            if (keyword == "lead keld" || keyword == "main keld" || keyword == "more verb")
                continue;  // rewritten
            EXPECT_EQ(normalize_request(keyword), keyword);
            // The keyword goes through the full parser, not just the table search, so whatever the
            // parser tries before the rules can take it and make the test fail.
            const SoundChange s = parse_sound_request(keyword);
            // The reset rule shows itself by the preset it loads, not by its label in the reply.
            // For the other rules the label only has to occur somewhere, because a keyword may
            // fire more than one: "cathedral" also brings up the hall reverb of rule 65.
            if (rule.label.starts_with("reset"))
                EXPECT_EQ(s.preset, "Init");
            else
                EXPECT_NE(s.reply.find(rule.label), std::string::npos) << s.reply;
        }
    }
}

// Builds the full reply expected when exactly these rules fire, numbered from 1 and given in the
// order the reply names them. {1, 65} gives "Done", a dash, then "switched to a Church reverb,
// switched to a hall reverb" and a full stop. The wording is taken from INTENT_RULES, so a
// reworded label fails only the label test and not each case that quotes it.
std::string reply_of(std::initializer_list<std::size_t> rules) {
    std::string labels;
    // The separator is added only when a label is already there, so the list neither starts nor
    // ends with a comma.
    for (const std::size_t n : rules)
        labels += (labels.empty() ? "" : ", ") + std::string(INTENT_RULES[n - 1].label);
    return "Done \u2014 " + labels + ".";
}

// Each request must produce exactly the listed rules. The whole reply is compared, so a rule that
// fires in addition fails the case just as a missing one does, and so does a different order.
TEST(IntentRules, WhatFiresForTypicalRequests) {
    struct Case {
        std::string_view request;
        std::initializer_list<std::size_t> rules;
    };
    // A request can fire more rules than list it as a phrase: "boxy room" is a keyword of 54 and
    // 71, and rule 26 joins through its own "boxy". The reverse happens too: "no harmony" must
    // fire 60 alone, although it contains the "harmony" of rule 58. Words such as "on the hook"
    // and "for the verse" must add no rule, so "wider on the hook" gives the same reply as
    // "wider".
    const std::array cases{
        Case{"cathedral", {1, 65}},
        Case{"shimmer", {49, 63}},
        Case{"boxy room", {26, 54, 71}},
        Case{"serial compression", {72, 79}},
        Case{"no harmony", {60}},
        Case{"harmony", {58}},
        Case{"dotted eighth", {98}},
        Case{"spring reverb", {3}},
        Case{"more echo", {30}},
        Case{"less reverb", {29}},
        Case{"too much reverb", {29}},
        Case{"more reverb", {28}},
        // What the assistant's own texts suggest typing.
        Case{"darker", {23}},
        Case{"wider", {32}},
        Case{"more air", {25}},
        Case{"punchier", {35}},
        Case{"more autotune", {22}},
        Case{"glue", {73}},
        Case{"glue it", {73}},
        Case{"tame the low mids", {86}},
        Case{"slapback", {96}},
        Case{"LA-2A", {76}},
        Case{"1176", {75}},
        Case{"tape saturation", {93}},
        Case{"pre-delay", {102}},
        Case{"wider on the hook", {32}},
        Case{"more echo on the hook", {30}},
        Case{"less reverb for the verse", {29}},
        // "less X" and "too much X" do the opposite of X.
        Case{"less delay", {31}},
        Case{"too much echo", {31}},
        Case{"less compression", {36}},
        Case{"too much compression", {36}},
        Case{"less air", {91}},
        Case{"less saturation", {40}},
        Case{"too much autotune", {21}},
        Case{"less width", {34}},
        Case{"less noise", {53}},
        Case{"less bright", {23}},
        Case{"less boomy", {90}},
        Case{"less harsh", {70}},
        Case{"less punchy", {36}},
        Case{"less muddy", {86}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request));
        // Adding a keyword to any rule can change these replies. If a case fails after such an
        // edit, look for the new word inside the request, as a whole request may contain several
        // keywords.
        EXPECT_EQ(parse_sound_request(c.request).reply, reply_of(c.rules));
    }
}

// Covers the two sides of the reset rule: its row carries no parameter changes, and words that
// merely resemble its phrase must not trigger it. A wrong guess would cost the user the current
// sound, whereas other rules only adjust it.
TEST(IntentRules, ResetRuleLoadsTheCleanStartAndIsNeverGuessed) {
    // Index 68 is rule 69. The label check that follows shows at once when the table has shifted
    // and this points at another rule.
    const AssistRule& reset = INTENT_RULES[68];
    EXPECT_TRUE(reset.label.starts_with("reset"));
    // The clean start comes from loading the "Init" preset, as EveryKeywordFiresItsOwnRule
    // expects, so there is nothing to list as changes.
    EXPECT_TRUE(reset.change_list().empty());
    // Both stems of "start over", but not as the phrase: the guess would score the reset rule
    // highest, and must pass it over.
    const SoundChange s = parse_sound_request("over start");
    // Both results are checked, because a reset could show as a loaded preset or as its label in
    // the reply. What the parser answers instead is left open.
    EXPECT_FALSE(s.preset);
    EXPECT_EQ(s.reply.find(reset.label), std::string::npos);
}

}  // namespace
}  // namespace keld
