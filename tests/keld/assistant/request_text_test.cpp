/*
 * Pins the text helpers that work on a request around its classification: cutting it into clauses,
 * bringing words to one spelling, testing for whole phrases, reducing words to stems and trimming
 * marks. The expected strings fix which characters separate words and which survive, and malformed
 * or overlong input must still give valid text.
 */
#include "keld/assistant/request_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace keld {
namespace {

using Strings = std::vector<std::string>;

TEST(RequestText, ContainsPhraseIsAWholeWordTest) {
    struct Case {
        std::string_view text, phrase;
        bool want;
    };
    // Only the text is mapped, with "/" and "&" turned into spaces; the phrase is taken as it is,
    // so "r&b" can't be found even in itself. Runs of spaces and tabs count as one gap.
    constexpr std::array cases{
        Case{"more air, please", "more air", true},
        Case{"reverbs", "reverb", false},
        Case{"delay 1/8 dotted", "1/8 dotted", false},  // "/" never survives the mapping
        Case{"darker,wider", "wider", true},
        Case{"  darker \t wider ", "darker wider", true},
        Case{"more  air", "more air", true},
        Case{"air more", "more air", false},
        Case{"f# minor", "f#", true},
        Case{"don't coach me", "don't coach me", true},
        Case{"don\u2019t coach me", "don't coach me", false},  // only U+0027 is kept
        Case{"don\u2019t coach me", "t coach me", true},
        Case{"caf\u00E9 x\u00B2", "x\u00B2", true},
        Case{"de-esser on", "de-esser", true},
        Case{"de-esser on", "esser", false},
        Case{"r&b", "r&b", false},
        Case{"bad\xFFword", "word", true},  // an invalid byte separates words
        Case{"", "air", false},
        Case{"airy more light", "air", false},           // a word's start is no word
        Case{"more light, more air", "more air", true},  // the first word found twice
        Case{"more light", "more air", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.phrase));
        EXPECT_EQ(contains_phrase(c.text, c.phrase), c.want);
    }
}

TEST(RequestText, KeepWordCharsKeepsTheCharacterCount) {
    EXPECT_EQ(keep_word_chars("Hi! 1/8 r&b #1 don't-x"), "Hi  1 8 r b #1 don't-x");
    // One space stands for each dropped character, not byte: the three-byte apostrophe and the bad
    // byte give one space each, so 6 bytes come out as 4 and byte offsets don't carry over.
    EXPECT_EQ(keep_word_chars("a\u2019b\xFF"), "a b ");
    EXPECT_EQ(keep_word_chars("\u00C9t\u00E9"), "\u00C9t\u00E9");
}

TEST(RequestText, PhraseListsAndLooseKeywords) {
    constexpr std::array<std::string_view, 2> phrases{"undo", "go back"};
    EXPECT_TRUE(matches_any_phrase("undo", phrases));
    EXPECT_TRUE(matches_any_phrase("please go back now", phrases));
    EXPECT_FALSE(matches_any_phrase("undone", phrases));
    EXPECT_FALSE(matches_any_phrase("undo", std::span<const std::string_view>{}));
    // Equality catches phrases the whole-word test cannot ("1/8").
    constexpr std::array<std::string_view, 1> fraction{"1/8"};
    EXPECT_TRUE(matches_any_phrase("1/8", fraction));

    constexpr std::array<std::string_view, 2> keywords{"esses", "de-ess"};
    EXPECT_TRUE(any_keyword_loose("the esses", keywords));
    EXPECT_TRUE(any_keyword_loose("de-essing", keywords));  // longer than 5 bytes: substring counts
    // At 5 bytes "esses" must stand as a whole word, so "messes" doesn't count.
    EXPECT_FALSE(any_keyword_loose("messes", std::array<std::string_view, 1>{"esses"}));
}

TEST(RequestText, AfterPattern) {
    EXPECT_EQ(after_pattern("so what does the de-esser do", "what does "), "the de-esser do");
    EXPECT_EQ(after_pattern("explain the doubler", "explain "), "the doubler");
    // The pattern's trailing space is part of the match. nullopt means the pattern is absent; an
    // empty string means nothing follows it.
    EXPECT_EQ(after_pattern("explain", "explain "), std::nullopt);
    EXPECT_EQ(after_pattern("explain ", "explain "), "");
}

TEST(RequestText, NormalizeLowerCasesTrimsAndReplacesWholeWords) {
    struct Case {
        std::string_view in, want;
    };
    // Replacement needs a word edge on both sides, so "comp" changes but "compress" doesn't.
    // Phrases of several words are replaced too: "warm it" becomes "warmer" and leaves "up" alone.
    constexpr std::array cases{
        Case{"  Make the VOCALS brighter ", "make the vocal brighter"},
        Case{"reverb", "reverb"},  // the "verb" inside follows a letter
        Case{"verb", "reverb"},
        Case{"comp it", "compression it"},
        Case{"compress", "compress"},
        Case{"Compressor", "compression"},
        Case{"more wide on the DE-ESSER", "wider on the de-ess"},
        Case{"auto tune, pitch correction", "autotune, autotune"},
        Case{"keld vocals", "vocal vocal"},
        Case{"s's", "esses"},
        Case{"warm it up", "warmer up"},
        Case{"\u00C9T\u00C9 dirtier", "\u00E9t\u00E9 grittier"},
        Case{"verbverb", "verbverb"},
        Case{"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(normalize_request(c.in), c.want);
    }
}

TEST(RequestText, SplitClauses) {
    struct Case {
        std::string_view in;
        Strings want;
    };
    // A comma alone doesn't split, but ", then" does. Clauses come out in lower case, and pieces
    // made only of marks or spaces are dropped.
    const std::array cases{
        Case{"Darker and then wider; more air!", {"darker", "wider", "more air"}},
        Case{"darker,wider", {"darker,wider"}},
        Case{"rock and roll", {"rock", "roll"}},
        Case{"punchier, then wider", {"punchier", "wider"}},
        Case{"more air & less reverb plus wider", {"more air", "less reverb", "wider"}},
        Case{"?!", {}},
        Case{"   ", {}},
        Case{"a | b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(split_clauses(c.in), c.want);
    }
}

TEST(RequestText, SplitClausesLeavesAnOverlongRequestWhole) {
    const std::string at_cap(MAX_REQUEST_BYTES, 'a');
    // The tail " and b" adds 6 bytes, so this request is 6 over the cap and stays whole; the next
    // one is exactly at the cap and still splits.
    EXPECT_EQ(split_clauses(at_cap + " and b").size(), 1u);
    EXPECT_EQ(split_clauses(std::string(MAX_REQUEST_BYTES - 6, 'a') + " and b").size(), 2u);
    // Leaving a request whole doesn't skip the repair of bad bytes.
    const std::string bad = std::string(MAX_REQUEST_BYTES, 'x') + "\xFF";
    const Strings clauses = split_clauses(bad);
    ASSERT_EQ(clauses.size(), 1u);
    EXPECT_TRUE(platform::is_valid_utf8(clauses[0]));
}

TEST(RequestText, Stems) {
    struct Case {
        std::string_view word, want;
    };
    // "singing" stops at "sing", though that ends in "ing" as well. "mids" keeps its "s", whose
    // loss would leave three letters, while "boomy" may shrink to four.
    constexpr std::array cases{
        Case{"compression", "compr"},   Case{"saturation", "satur"}, Case{"brighter", "bright"},
        Case{"boomy", "boom"},          Case{"tone", "tone"},        Case{"-", ""},
        Case{"crunchiness", "crunchi"}, Case{"grittier", "gritt"},   Case{"singing", "sing"},
        Case{"doubled", "doubl"},       Case{"(esses)", "esse"},     Case{"mids", "mids"},
        Case{"harsh,", "harsh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(stem_word(c.word), c.want);
    }
    // Filler such as "make", "the" and "less" is dropped, and repeats are kept. The hyphen holds
    // "low-mids" together, so it shares no stem with the two words "low mids" below.
    EXPECT_EQ(request_stems("make the low-mids less boomy, boomy!"), (Strings{"low-mid", "boom", "boom"}));
    EXPECT_EQ(keyword_stems("tame the low mids"), (Strings{"tame", "low", "mids"}));
    EXPECT_EQ(keyword_stems("1/8 dotted"), (Strings{"1/8", "dott"}));
}

TEST(RequestText, Trims) {
    EXPECT_EQ(trim_sentence_marks("?!more air!."), "more air");
    // Each trim has its own set of marks: this one leaves a comma, the next takes commas but
    // leaves "#", so "f#" survives.
    EXPECT_EQ(trim_sentence_marks("a,"), "a,");
    EXPECT_EQ(trim_punctuation(",.f#!"), "f#");
    EXPECT_EQ(trim_non_alnum("\"(\u00E9t\u00E9)\u2019\xFF"), "\u00E9t\u00E9");
    EXPECT_EQ(trim_non_alnum("--"), "");
    EXPECT_EQ(trim_question_end("?what.?"), "?what");
}

}  // namespace
}  // namespace keld
