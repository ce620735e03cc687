/*
 * Runs whole requests through the sound-request parser and checks the reply, the parameter changes
 * and the preset to load, which come back together. Two of its helpers, the one for quality
 * requests and the one for key and scale, are also called on their own, where a result can be told
 * from no result. The later tests cover what must not happen: a negated word firing its rule, a
 * guess made from filler words, or an overlong request being read. Replies are compared as exact
 * UTF-8 text, so rewording one means changing it here as well.
 */
#include "keld/assistant/sound_request.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "keld/assistant/request_text.h"
#include "platform/text.h"

namespace keld {
namespace {

TEST(SoundRequest, FixedRepliesAreByteExact) {
    EXPECT_EQ(EMPTY_REQUEST_REPLY,
              "Tell me what you want \xE2\x80\x94 e.g. \"darker\", \"more autotune\", \"sound like Atlanta "
              "trap\", or "
              "\"key of F# minor\".");
    EXPECT_EQ(NOT_UNDERSTOOD_REPLY,
              "I didn't catch that. Try plain words (darker, wider, more air, less reverb, punchier) or "
              "studio words "
              "(pro compression, glue, tame the low mids, slapback, LA-2A, tape saturation, pre-delay), "
              "exact values "
              "(\"threshold -20\"), or \"sound like Atlanta trap\". Say \"help\" for more.");
    // The last entry ends in a no-break space, two bytes in UTF-8, so trimming ASCII blanks alone
    // would not find this request empty.
    for (const std::string_view empty : {"", "   ", "\t\u00A0"}) {
        const SoundChange s = parse_sound_request(empty);
        EXPECT_EQ(s.reply, EMPTY_REQUEST_REPLY);
        EXPECT_TRUE(s.changes.empty());
        EXPECT_FALSE(s.preset);
    }
}

TEST(SoundRequest, RulesFireWithTheRequestsIntensity) {
    struct Case {
        std::string_view request;
        // The expected amount of the "air" change: the rule's -3 times the intensity, 1.8 for
        // "really" and 0.5 for "a bit". Capitals and the exclamation mark must not alter it.
        float air;
    };
    constexpr std::array cases{
        Case{"make it darker", -3.0f},
        Case{"really darker", -5.4f},
        Case{"a bit darker", -1.5f},
        Case{"Make it DARKER!", -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request));
        const SoundChange s = parse_sound_request(c.request);
        EXPECT_EQ(s.reply, "Done \xE2\x80\x94 darkened the tone.");
        EXPECT_FALSE(s.preset);
        // Stops the test before the [0] reads below if the list came back short.
        ASSERT_EQ(s.changes.size(), 5u);
        EXPECT_EQ(s.changes[0].id, "air");
        // The change is relative, which is why the request's intensity can scale it.
        EXPECT_EQ(s.changes[0].kind, ChangeKind::Add);
        EXPECT_FLOAT_EQ(s.changes[0].value, c.air);
    }
    // Set values ignore the intensity.
    EXPECT_EQ(parse_sound_request("really spring reverb").changes,
              parse_sound_request("spring reverb").changes);
}

TEST(SoundRequest, StylesPresetsAndReset) {
    struct Case {
        std::string_view request, preset, reply;
    };
    constexpr std::array cases{
        Case{"grunge please", "Seattle Grunge Lead",
             "Loaded \"Seattle Grunge Lead\". Tweak from here or ask me for more changes."},
        Case{"sound like Atlanta trap", "Atlanta Trap Auto-Tune",
             "Loaded \"Atlanta Trap Auto-Tune\". Tweak from here or ask me for more changes."},
        Case{"thrash metal vibe", "Thrash Metal Lead",
             "Loaded \"Thrash Metal Lead\". Tweak from here or ask me for more changes."},
        Case{"start over", "Init", "Done \xE2\x80\x94 reset to a clean start. Loaded \"Init\"."},
        Case{"load init preset", "Init", "Loaded \"Init\". Tweak from here or ask me for more changes."},
    };
    // The reply has two forms. A style or preset alone gives "Loaded ..." with the invitation to
    // tweak; when a rule fired as well, its label comes first and the invitation is dropped, as
    // with "start over".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request));
        const SoundChange s = parse_sound_request(c.request);
        EXPECT_EQ(s.preset, c.preset);
        EXPECT_EQ(s.reply, c.reply);
        EXPECT_TRUE(s.changes.empty());
    }
    // A key named with a style is added on top of the preset.
    const SoundChange keyed = parse_sound_request("grunge in key of e minor");
    EXPECT_EQ(keyed.preset, "Seattle Grunge Lead");
    EXPECT_EQ(keyed.reply, "Done \xE2\x80\x94 set the key. Loaded \"Seattle Grunge Lead\".");
}

TEST(SoundRequest, ProRecipes) {
    const SoundChange reverb = parse_sound_request("pro reverb");
    EXPECT_TRUE(reverb.reply.starts_with("Done \xE2\x80\x94 set up a pro vocal reverb"));
    // The size is read from the table, so editing the recipe does not break the test. The index
    // does matter: recipes are picked by position here, and reordering the table would break these
    // checks.
    EXPECT_EQ(reverb.changes.size(), PRO_RECIPES[2].changes.size());
    EXPECT_EQ(parse_sound_request("make it pro").reply,
              "Done \xE2\x80\x94 " + std::string(PRO_RECIPES[6].label) + ".");
    struct Case {
        std::string_view text;
        int recipe;  // -1: none
    };
    // A recipe needs a quality word together with a subject it knows. "compression" lacks the
    // first and "pro sheen" the second, so neither gets one.
    constexpr std::array cases{
        Case{"pro compression", 0}, Case{"radio ready compressed", 0},
        Case{"better eq", 1},       Case{"nice room", 2},
        Case{"pro echo", 3},        Case{"pro autotune", 4},
        Case{"pro de-ess", 5},      Case{"polished vocal", 6},
        Case{"compression", -1},    Case{"pro sheen", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::optional<ProRecipe> r = pro_quality_request(c.text);
        if (c.recipe < 0) {
            EXPECT_FALSE(r);
        } else {
            ASSERT_TRUE(r);
            // The label serves as the recipe's identity. The cast is reached only for indexes of 0
            // and up, so -1 never turns into a huge one.
            EXPECT_EQ(r->label, PRO_RECIPES[static_cast<std::size_t>(c.recipe)].label);
        }
    }
    // A recipe holds absolute values only, so it lands on the same settings from any starting
    // sound and an intensity word cannot push them further.
    for (const ProRecipe& r : PRO_RECIPES)
        for (const ParamChange& change : r.changes) EXPECT_EQ(change.kind, ChangeKind::Set) << change.id;
}

TEST(SoundRequest, KeyAndScale) {
    struct Case {
        std::string_view text;
        // Semitones up from C at 0, so spellings of one note share a number: "f#" and "f sharp"
        // are 6, "e flat" and the flat sign are 3.
        int key;    // -1: none
        int scale;  // -1: none named
    };
    // A lone letter needs support to count as a key. "a spanish feel" names none, while "in a
    // spanish feel" gives A, 9, and so does "a minor", where the scale follows directly. Likewise
    // "db" is a key in "db major" but not after a number.
    constexpr std::array cases{
        Case{"key of f# minor", 6, 2},
        Case{"in e flat major", 3, 1},
        Case{"key of f sharp", 6, -1},
        Case{"a minor", 9, 2},
        Case{"a spanish feel", -1, -1},
        Case{"in a spanish feel", 9, 15},
        Case{"key of d dorian", 2, 7},
        Case{"c#m please", 1, 2},
        Case{"bb", 10, -1},
        Case{"in g", 7, -1},
        Case{"make it a bit darker", -1, -1},
        Case{"e\u266D major", 3, 1},
        Case{"key of g minor pentatonic", 7, 5},
        Case{"in c, please", 0, -1},
        // An English "am" and decibels after a number name no key.
        Case{"i am happy", -1, -1},
        Case{"in am", 9, 2},
        Case{"3 db brighter", -1, -1},
        Case{"db major", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::optional<KeyScale> k = parse_key_scale(c.text);
        if (c.key < 0) {
            EXPECT_FALSE(k);
            continue;
        }
        ASSERT_TRUE(k);
        EXPECT_EQ(k->key, c.key);
        // A key may come without a scale: "in g" has to leave the scale unset, not fall back to
        // major.
        EXPECT_EQ(k->scale.has_value(), c.scale >= 0);
        // The check above does not end the test when it fails, so the scale is tested again before
        // it is read.
        if (k->scale && c.scale >= 0) {
            EXPECT_EQ(*k->scale, c.scale);
        }
    }
    const SoundChange s = parse_sound_request("key of F# minor");
    EXPECT_EQ(s.reply, "Done \xE2\x80\x94 set the key.");
    // The list is compared in order: the key comes before the scale.
    EXPECT_EQ(s.changes, (std::vector{to("key", 6), to("scale", 2)}));
}

TEST(SoundRequest, WordOverlapGuessAndWhatItMustNotGuess) {
    // No keyword stands whole, but "mids" and "tame" overlap the low-mids rule's keywords.
    const SoundChange guess = parse_sound_request("those mids need taming");
    EXPECT_EQ(guess.reply, "Done \xE2\x80\x94 dipped the low-mids (around 300 Hz).");
    // Only stop words: nothing to guess from.
    EXPECT_EQ(parse_sound_request("make it more").reply, NOT_UNDERSTOOD_REPLY);
    // A negated keyword fires nothing and is not brought back by the overlap guess.
    for (const std::string_view negated : {"not darker", "not brighter", "make it not darker please"}) {
        SCOPED_TRACE(std::string(negated));
        const SoundChange s = parse_sound_request(negated);
        EXPECT_EQ(s.reply, NOT_UNDERSTOOD_REPLY);
        EXPECT_TRUE(s.changes.empty());
    }
    // "less" is a direction, not a negation: it fires the opposite rule, where "not" fires none.
    EXPECT_EQ(parse_sound_request("less reverb").reply, "Done \xE2\x80\x94 brought it closer and drier.");
}

TEST(SoundRequest, AnyBytesGiveAValidReplyAndOverlongRequestsAreNotRead) {
    // The literal is split because a hex escape takes every hex digit that follows; joined, the
    // "e" of "er" would become part of \xFE. The final \xC3 opens a two-byte character that never
    // ends.
    const SoundChange invalid = parse_sound_request(
        "dark\xFF\xFE"
        "er \xC3");
    // Only the reply's validity is fixed, whichever reply it is: broken input bytes must not be
    // passed on in it.
    EXPECT_TRUE(platform::is_valid_utf8(invalid.reply));
    // A million letters with a known word at the end: had the request been read, or just its tail,
    // "darker" would have fired.
    const SoundChange long_one = parse_sound_request(std::string(1 << 20, 'a') + " darker");
    EXPECT_EQ(long_one.reply, TOO_LONG_REPLY);
    EXPECT_TRUE(long_one.changes.empty());
    EXPECT_FALSE(long_one.preset);
    // At the cap the request is still read.
    std::string at_cap = "darker ";
    // Pads the request to exactly the limit. The space after "darker" keeps the row of x's a word
    // of its own; without it the keyword would no longer stand whole.
    at_cap.resize(MAX_REQUEST_BYTES, 'x');
    EXPECT_EQ(parse_sound_request(at_cap).reply, "Done \xE2\x80\x94 darkened the tone.");
}

}  // namespace
}  // namespace keld
