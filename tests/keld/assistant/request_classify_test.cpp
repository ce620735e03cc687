/*
 * Pins how one clause of a typed request becomes an AssistCommand, and which alternative wins when
 * several could claim it. Tables of clauses go through classify_request, or straight to the
 * parsers for switches, parameter phrases and scenes, and the tests then read the fields of the
 * alternative chosen. Clauses that no other kind claims come out as a sound change, which is why
 * many near misses expect Sound. The last tests feed overlong and malformed input and check that
 * texts stay valid UTF-8 and numbers finite.
 */
#include "keld/assistant/request_classify.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "keld/assistant/request_text.h"
#include "keld/assistant/sound_request.h"
#include "platform/text.h"

namespace keld {
namespace {

// The variant index of `AssistCommand`.
enum Kind : std::size_t {
    // Counting starts at 0 here and reaches 15 at Sound, so a new or moved alternative in the
    // variant needs the same change in this list. The enum is unscoped, so its values compare with
    // index() without a cast.
    Undo,
    Redo,
    Help,
    WhatChanged,
    CoachMe,
    StopCoaching,
    Next,
    Back,
    Listen,
    FixIt,
    ExplainPreset,
    ExplainControl,
    Problem,
    Switch,
    SetParam,
    Sound
};

TEST(RequestClassify, EditorActionsAndTheirNearMisses) {
    struct Case {
        std::string_view clause;
        Kind want;
    };
    // Small differences decide the kind: "next" is a step but "next one" a sound request, and "why
    // is it muddy" asks about a problem while "it's muddy" asks for a change.
    constexpr std::array cases{
        Case{"Undo", Undo},
        Case{"undo history", Sound},  // "history" sends it on; nothing later holds it
        Case{"take that back please", Undo},
        Case{"redo", Redo},
        Case{"don't coach me", StopCoaching},
        Case{"don\u2019t coach me", CoachMe},  // a typographic apostrophe splits the words
        Case{"coach me on the reverb", CoachMe},
        Case{"help me build a vocal", CoachMe},
        Case{"next", Next},
        Case{"  NEXT  ", Next},
        Case{"next one", Sound},
        Case{"previous step", Back},
        Case{"how does it sound", Listen},
        Case{"go ahead", FixIt},
        Case{"what did you change?", WhatChanged},
        Case{"what can you do?", Help},
        Case{"explain this preset", ExplainPreset},
        Case{"explain", ExplainPreset},
        Case{"what's this doing", ExplainPreset},
        Case{"why is it muddy", Problem},
        Case{"my vocal sounds thin", Problem},
        Case{"it's muddy", Sound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clause));
        EXPECT_EQ(classify_request(c.clause).index(), c.want);
    }
    // The group follows the complaint word: "muddy" gives 0, "thin" gives 3. std::get throws on
    // another alternative, which fails the test.
    EXPECT_EQ(std::get<command::Problem>(classify_request("why is it muddy")).group, 0);
    EXPECT_EQ(std::get<command::Problem>(classify_request("my vocal sounds thin")).group, 3);
    const auto muddy = std::get<command::SoundChange>(classify_request("it's muddy"));
    EXPECT_EQ(muddy.change.reply, "Done \u2014 cleared out the mud.");
}

TEST(RequestClassify, ExplainControlNamesTheControl) {
    struct Case {
        std::string_view clause, control;
    };
    // Lead-in, article, closing verb and question mark go, and the rest is the control: "so what
    // does dry/wet mean?" leaves "dry/wet". The words stay as typed, whereas normalize_request
    // would turn "de-esser" into "de-ess".
    constexpr std::array cases{
        Case{"what does the de-esser do?", "de-esser"},
        Case{"explain the doubler", "doubler"},
        Case{"what does upward do?", "upward"},
        Case{"what is the theme doing", "theme doing"},  // "the" inside "theme" stays
        Case{"so what does dry/wet mean?", "dry/wet"},
        Case{"tell me about the undo-do", "undo-do"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clause));
        const AssistCommand command = classify_request(c.clause);
        ASSERT_EQ(command.index(), ExplainControl);
        EXPECT_EQ(std::get<command::ExplainControl>(command).control, c.control);
    }
    // Nothing left after the deletions: not a control.
    EXPECT_NE(classify_request("what is ?").index(), ExplainControl);
}

TEST(RequestClassify, Switches) {
    struct Case {
        std::string_view text;
        std::string_view id;  // empty: none
        bool on;
    };
    // An on or off word beside a name isn't enough: "more reverb on the hook" has both and is no
    // switch. In the row with two names the result is the delay, not the eq.
    constexpr std::array cases{
        Case{"turn the reverb off", "rev_on", false},
        Case{"turn off the auto tune", "t_on", false},  // the longer name wins over "tune"
        Case{"enable the doubler", "dbl_on", true},
        Case{"harmony on", "h_on", true},
        Case{"turn on the eq but disable the delay", "dly_on", false},  // an off word wins
        Case{"turn on", "", false},
        Case{"more reverb on the hook", "", false},
        Case{"turn on the resonance tamer", "sm_on", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto got = parse_switch_request(c.text);
        if (c.id.empty()) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, c.id);
        EXPECT_EQ(got->second, c.on);
    }
    const auto off = std::get<command::Switch>(classify_request("turn off the auto tune"));
    EXPECT_EQ(off.id, "t_on");
    EXPECT_FALSE(off.on);
    // A switch phrase that names nothing to switch falls through to the last kind.
    EXPECT_EQ(classify_request("turn on").index(), Sound);
}

TEST(RequestClassify, ParameterPhrases) {
    struct Case {
        std::string_view text;
        std::string_view id;  // empty: none
        SetParamMode mode;
        float value;
    };
    using enum SetParamMode;
    // The wording picks the mode. "to" or a bare number sets, even after "raise"; "by", "less" or
    // a plus sign adds; a direction without a number is a Step of 12 or -12. A minus sign alone
    // still sets, so "threshold -20" is the value -20. A note length turns "delay" from dly into
    // dlydiv, whose value is an index: "1/4" gives 14. Where the id is empty, mode and value go
    // unread.
    constexpr std::array cases{
        Case{"reverb 30", "rev", Set, 30},
        Case{"reverb up by 5", "rev", Add, 5},
        Case{"lower the threshold by 3", "thr", Add, -3},
        Case{"raise the reverb to 20", "rev", Set, 20},
        Case{"turn up the reverb", "rev", Step, 12},
        Case{"bring down the air", "air", Step, -12},
        Case{"more reverb", "", Set, 0},
        Case{"threshold -20", "thr", Set, -20},
        Case{"threshold -22", "thr", Set, -22},
        Case{"air +2", "air", Add, 2},
        Case{"less air 2", "air", Add, -2},
        Case{"raise the air by 2", "air", Add, 2},
        Case{"reverb to 25%", "rev", Set, 25},
        Case{"delay 1/8 dotted", "dlydiv", Set, 12},
        Case{"delay dotted 1/8", "dlydiv", Set, 12},
        Case{"delay triplet 1/4", "dlydiv", Set, 13},
        Case{"delay 1/4", "dlydiv", Set, 14},
        Case{"echo time slap", "dlydiv", Set, 0},
        Case{"delay 40", "dly", Set, 40},
        Case{"reverb size 1.2.3", "rsize", Set, 2.3f},  // "1.2.3" is no number; the scan goes on
        Case{"compression mix .5", "dmix", Set, 0.5f},
        Case{"pre-delay 1/2 40", "rpre", Set, 2},  // only a fraction's denominator can be a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // The first usable number from the left counts: "1.2.3" fails as a whole and then "2.3" is
        // read, and in "1/2 40" the 2 comes before the 40.
        const std::optional<ParamRequest> got = parse_param_phrase(c.text);
        if (c.id.empty()) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->id, c.id);
        EXPECT_EQ(got->mode, c.mode);
        EXPECT_FLOAT_EQ(got->value, c.value);
    }
    // A number past f32 saturates.
    const auto huge = parse_param_phrase("reverb " + std::string(60, '9'));
    // Sixty nines are about 1e60, too big for a float, whose top is about 3.4e38, yet within a
    // double. An infinity would fail the exact comparison below.
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->value, FLT_MAX);
    // Four hundred nines pass the range of a double too, about 1.8e308, and the sign from "down"
    // must survive the clamp.
    const auto huge_down = parse_param_phrase("reverb down by " + std::string(400, '9'));
    ASSERT_TRUE(huge_down);
    EXPECT_EQ(huge_down->value, -FLT_MAX);

    const auto set = std::get<command::SetParam>(classify_request("Reverb 30"));
    EXPECT_EQ(set.request, (ParamRequest{.id = "rev", .mode = Set, .value = 30}));
}

TEST(RequestClassify, DivisionIndexAndScenes) {
    EXPECT_EQ(division_index("Slap"), 0.0f);
    EXPECT_EQ(division_index("1/8D"), 12.0f);
    EXPECT_EQ(division_index("1 Bar"), 19.0f);
    // An unmatched spelling still gives an index: 14, the one "delay 1/4" gets above.
    EXPECT_EQ(division_index("1/8d"), 14.0f);  // names are exact
    struct Case {
        std::string_view text;
        int scene;  // -1: none
    };
    // Scenes count 0 verse, 1 hook, 2 bridge, 3 ad-libs. A bare "hook" gives none; the rows that
    // match have a lead-in such as "on the" or "during the". With verse and hook both named the
    // verse is taken, which is first in the clause and has the lower index.
    constexpr std::array cases{
        Case{"more reverb on the hook", 1},  Case{"hook", -1},         Case{"for the verse on the hook", 0},
        Case{"wider during the Ad-Libs", 3}, Case{"in the bridge", 2}, Case{"on verses", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto got = parse_scene_target(c.text);
        EXPECT_EQ(got ? int{*got} : -1, c.scene);
    }
}

// Every example the assistant's own texts give (help, chips, tour card, the "didn't catch that"
// reply) gets what it promises; `detail` is the id, control or start of the reply expected.
TEST(RequestClassify, TheAssistantsOwnExamples) {
    struct Case {
        std::string_view clause;
        Kind want;
        std::string_view detail;
    };
    // Rows with an empty detail check the kind alone. For Sound the detail is only the start of
    // the reply, so the wording after it may change without breaking a row.
    constexpr std::array cases{
        Case{"what can you do?", Help, ""},
        Case{"explain this preset", ExplainPreset, ""},
        Case{"why is it muddy?", Problem, ""},
        Case{"my vocal sounds thin", Problem, ""},
        Case{"delay 1/8 dotted", SetParam, "dlydiv"},
        Case{"reverb to 25%", SetParam, "rev"},
        Case{"threshold -22", SetParam, "thr"},
        Case{"threshold -20", SetParam, "thr"},
        Case{"raise the air by 2", SetParam, "air"},
        Case{"turn off the delay", Switch, "dly_on"},
        Case{"harmony on", Switch, "h_on"},
        Case{"bypass the doubler", Switch, "dbl_on"},
        Case{"what does upward do?", ExplainControl, "upward"},
        Case{"explain the de-esser", ExplainControl, "de-esser"},
        Case{"coach me", CoachMe, ""},
        Case{"stop coaching", StopCoaching, ""},
        Case{"undo", Undo, ""},
        Case{"redo", Redo, ""},
        Case{"what did you change?", WhatChanged, ""},
        Case{"darker", Sound, "Done \u2014 darkened"},
        Case{"wider on the hook", Sound, "Done \u2014 widened"},
        Case{"more echo on the hook", Sound, "Done \u2014 added more delay"},
        Case{"less reverb for the verse", Sound, "Done \u2014 brought it closer"},
        Case{"more autotune", Sound, "Done \u2014 tightened the tuning"},
        Case{"pro compression", Sound, "Done \u2014 set up pro vocal compression"},
        Case{"radio ready vocal", Sound, "Done \u2014 gave it a polished"},
        Case{"glue it", Sound, "Done \u2014 added gentle Glue"},
        Case{"LA-2A", Sound, "Done \u2014 switched to a smooth opto"},
        Case{"1176", Sound, "Done \u2014 switched to an aggressive FET"},
        Case{"tame the low mids", Sound, "Done \u2014 dipped the low-mids"},
        Case{"slapback", Sound, "Done \u2014 added a slapback"},
        Case{"tape saturation", Sound, "Done \u2014 added tape saturation"},
        Case{"pre-delay", Sound, "Done \u2014 added pre-delay"},
        Case{"sound like Atlanta trap", Sound, "Loaded \"Atlanta Trap Auto-Tune\""},
        Case{"sound like thrash metal", Sound, "Loaded \"Thrash Metal Lead\""},
        Case{"thrash metal vibe", Sound, "Loaded \"Thrash Metal Lead\""},
        Case{"key of D dorian", Sound, "Done \u2014 set the key."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clause));
        const AssistCommand command = classify_request(c.clause);
        ASSERT_EQ(command.index(), c.want);
        if (const auto* sound = std::get_if<command::SoundChange>(&command)) {
            EXPECT_TRUE(sound->change.reply.starts_with(c.detail)) << sound->change.reply;
        }
        if (const auto* set = std::get_if<command::SetParam>(&command)) {
            EXPECT_EQ(set->request.id, c.detail);
        }
        if (const auto* on = std::get_if<command::Switch>(&command)) {
            EXPECT_EQ(on->id, c.detail);
        }
        if (const auto* explain = std::get_if<command::ExplainControl>(&command)) {
            EXPECT_EQ(explain->control, c.detail);
        }
    }
}

TEST(RequestClassify, AnyBytesAndOverlongClauses) {
    const std::string mib(1 << 20, 'x');
    const AssistCommand long_one = classify_request(mib);
    ASSERT_EQ(long_one.index(), Sound);
    EXPECT_EQ(std::get<command::SoundChange>(long_one).change.reply, TOO_LONG_REPLY);
    EXPECT_TRUE(std::get<command::SoundChange>(long_one).change.changes.empty());
    // In a short text this ending would name scene 1; here the length rules it out.
    EXPECT_FALSE(parse_scene_target(mib + " on the hook"));

    // Four kinds of malformed input: bytes UTF-8 never uses, a lead byte followed by "(", an
    // encoded surrogate and a four-byte sequence cut in half. The kind is left open; only texts
    // that come out are checked.
    for (const std::string_view bad : {"\xFF\xFE", "what is \xC3(", "darker \xED\xA0\x80", "\xF0\x9F"}) {
        const AssistCommand command = classify_request(bad);
        if (const auto* sound = std::get_if<command::SoundChange>(&command)) {
            EXPECT_TRUE(platform::is_valid_utf8(sound->change.reply));
        }
        if (const auto* explain = std::get_if<command::ExplainControl>(&command)) {
            EXPECT_TRUE(platform::is_valid_utf8(explain->control));
        }
    }
}

// Random bytes, drawn from words the tables know, digits, marks and bytes that are no UTF-8:
// nothing fails and every text that comes out is valid UTF-8.
TEST(RequestClassify, RandomBytesGiveValidTexts) {
    // No piece starts with a continuation byte, so a cut sequence is never completed by its
    // neighbour and stays malformed wherever it lands.
    constexpr std::array<std::string_view, 16> pieces{
        "what does ", "turn off ", "the ", "reverb",   " 1/8",
        "-2.5",       ".",         " by ", "darker",   "key of ",
        "f#",         "\xFF",      "\xC3", "\xE2\x80", "\xF0\x9F\x98\x80",
        " "};
    // The standard fixes the output of mt19937 for a given seed. Plain modulo is used below, not a
    // distribution, whose results vary between libraries, so the same 2000 requests come up on
    // each platform.
    std::mt19937 random(35);
    for (int i = 0; i < 2000; ++i) {
        std::string request;
        for (int n = static_cast<int>(random() % 8); n > 0; --n) request += pieces[random() % pieces.size()];
        SCOPED_TRACE(request);
        for (const std::string& clause : split_clauses(request)) {
            EXPECT_TRUE(platform::is_valid_utf8(clause));
            const AssistCommand command = classify_request(clause);
            if (const auto* sound = std::get_if<command::SoundChange>(&command)) {
                EXPECT_TRUE(platform::is_valid_utf8(sound->change.reply));
            }
            if (const auto* explain = std::get_if<command::ExplainControl>(&command)) {
                EXPECT_TRUE(platform::is_valid_utf8(explain->control));
                // Without a control the clause must have become another kind, as "what is ?" does
                // above.
                EXPECT_FALSE(explain->control.empty());
            }
            if (const auto* set = std::get_if<command::SetParam>(&command)) {
                EXPECT_TRUE(std::isfinite(set->request.value));
            }
        }
    }
}

}  // namespace
}  // namespace keld
