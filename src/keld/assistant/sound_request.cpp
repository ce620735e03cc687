/*
 * Turns one written request into a preset name, a list of parameter changes and a reply sentence.
 * The text is normalised and its "too ..." phrases reworded, then the stages run from specific to
 * vague: a style or preset name, a ready-made recipe for requests that ask for quality, the
 * keyword rules, and last a guess by shared word stems. A stage runs only while the earlier ones
 * have found nothing, and the guess also stays out when a key was read or a keyword was met only
 * in negated form. The musical key is parsed independently, so it can accompany a preset or other
 * changes.
 */
#include "keld/assistant/sound_request.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/unicode.h"
#include "keld/assistant/intent_rules.h"
#include "keld/assistant/request_text.h"
#include "keld/presets/factory_preset.h"
#include "platform/text.h"

// Index
// [SECTION] Tables
// [SECTION] Key and scale
// [SECTION] Pro recipes
// [SECTION] Rules and the word-overlap guess
// [SECTION] Parser

namespace keld {

// [SECTION] Tables

constexpr std::array<StyleAlias, 50> STYLE_ALIASES{{
    {.key = "classic rock", .preset = "Classic Rock Lead"},
    {.key = "hard rock", .preset = "Hard Rock Lead"},
    {.key = "arena rock", .preset = "Arena Rock Lead"},
    {.key = "glam rock", .preset = "Glam Rock Lead"},
    {.key = "hair metal", .preset = "Glam Rock Lead"},
    {.key = "southern rock", .preset = "Southern Rock Lead"},
    {.key = "psychedelic rock", .preset = "Psychedelic Rock Lead"},
    {.key = "prog rock", .preset = "Prog Rock Lead"},
    {.key = "garage rock", .preset = "Garage Rock Lead"},
    {.key = "stoner rock", .preset = "Stoner Rock Lead"},
    {.key = "alt rock", .preset = "Alt Rock Lead"},
    {.key = "alternative rock", .preset = "Alt Rock Lead"},
    {.key = "grunge", .preset = "Seattle Grunge Lead"},
    {.key = "shoegaze", .preset = "Shoegaze Lead"},
    {.key = "heavy metal", .preset = "Heavy Metal Lead"},
    {.key = "thrash", .preset = "Thrash Metal Lead"},
    {.key = "death metal", .preset = "Death Metal Lead"},
    {.key = "growl vocal", .preset = "Death Metal Lead"},
    {.key = "black metal", .preset = "Black Metal Lead"},
    {.key = "doom metal", .preset = "Doom Metal Lead"},
    {.key = "metalcore", .preset = "Metalcore Lead"},
    {.key = "nu metal", .preset = "Nu Metal Lead"},
    {.key = "nu-metal", .preset = "Nu Metal Lead"},
    {.key = "post-hardcore", .preset = "Post-Hardcore Lead"},
    {.key = "punk rock", .preset = "Punk Rock Lead"},
    {.key = "pop punk", .preset = "Pop Punk Lead"},
    {.key = "pop-punk", .preset = "Pop Punk Lead"},
    {.key = "hardcore punk", .preset = "Hardcore Punk Lead"},
    {.key = "ska punk", .preset = "Ska Punk Lead"},
    {.key = "emo rock", .preset = "Emo Rock Lead"},
    {.key = "j-rock", .preset = "J-Rock Lead"},
    {.key = "k-pop", .preset = "K-Pop Boy Group Lead"},
    {.key = "kpop", .preset = "K-Pop Boy Group Lead"},
    {.key = "girl group", .preset = "K-Pop Girl Group Lead"},
    {.key = "k-ballad", .preset = "K-Ballad Lead"},
    {.key = "k-r&b", .preset = "K-R&B Lead"},
    {.key = "k-trap", .preset = "K-Trap Lead"},
    {.key = "ktrap", .preset = "K-Trap Lead"},
    {.key = "k-hip-hop", .preset = "K-Hip-Hop Lead"},
    {.key = "k-rap", .preset = "K-Hip-Hop Lead"},
    {.key = "metal vocal", .preset = "Heavy Metal Lead"},
    {.key = "metal voice", .preset = "Heavy Metal Lead"},
    {.key = "punk vocal", .preset = "Punk Rock Lead"},
    {.key = "rock vocal", .preset = "Classic Rock Lead"},
    {.key = "rock voice", .preset = "Classic Rock Lead"},
    {.key = "rock singer", .preset = "Classic Rock Lead"},
    {.key = "atlanta trap", .preset = "Atlanta Trap Auto-Tune"},
    {.key = "toronto r&b", .preset = "Toronto 80s R&B-Pop"},
    {.key = "trapsoul", .preset = "Louisville Trapsoul"},
    {.key = "robot tune", .preset = "Classic Robot Tune"},
}};

// Sharps and flats of one pitch share a number, so "c#" and "db" both give 1. The whole word has
// to match; spellings without a row, such as "cb" or "e#", name no key.
constexpr std::array<NoteName, 17> NOTE_NAMES{{
    {.name = "c", .pitch_class = 0},
    {.name = "c#", .pitch_class = 1},
    {.name = "db", .pitch_class = 1},
    {.name = "d", .pitch_class = 2},
    {.name = "d#", .pitch_class = 3},
    {.name = "eb", .pitch_class = 3},
    {.name = "e", .pitch_class = 4},
    {.name = "f", .pitch_class = 5},
    {.name = "f#", .pitch_class = 6},
    {.name = "gb", .pitch_class = 6},
    {.name = "g", .pitch_class = 7},
    {.name = "g#", .pitch_class = 8},
    {.name = "ab", .pitch_class = 8},
    {.name = "a", .pitch_class = 9},
    {.name = "a#", .pitch_class = 10},
    {.name = "bb", .pitch_class = 10},
    {.name = "b", .pitch_class = 11},
}};

// parse_key_scale takes the first row found anywhere inside the text after the note, so a longer
// name must stand before a shorter one it contains: "phrygian dominant" before "phrygian", "major
// blues" before "blues", "mixolydian" before "lydian". With the last pair swapped, "d mixolydian"
// would come out as scale 11 instead of 9.
constexpr std::array<ScaleWord, 44> SCALE_WORDS{{
    {.word = "phrygian dominant", .scale = 15},
    {.word = "spanish", .scale = 15},
    {.word = "lydian dominant", .scale = 28},
    {.word = "harmonic minor", .scale = 3},
    {.word = "harmonic major", .scale = 14},
    {.word = "melodic minor", .scale = 13},
    {.word = "jazz minor", .scale = 13},
    {.word = "hungarian minor", .scale = 16},
    {.word = "gypsy", .scale = 16},
    {.word = "double harmonic", .scale = 17},
    {.word = "arabic", .scale = 17},
    {.word = "byzantine", .scale = 17},
    {.word = "whole tone", .scale = 18},
    {.word = "whole-tone", .scale = 18},
    {.word = "half-whole", .scale = 19},
    {.word = "half whole", .scale = 19},
    {.word = "whole-half", .scale = 20},
    {.word = "whole half", .scale = 20},
    {.word = "diminished", .scale = 19},
    {.word = "major blues", .scale = 21},
    {.word = "blues major", .scale = 21},
    {.word = "hirajoshi", .scale = 22},
    {.word = "in-sen", .scale = 23},
    {.word = "insen", .scale = 23},
    {.word = "egyptian", .scale = 24},
    {.word = "kumoi", .scale = 25},
    {.word = "bebop", .scale = 26},
    {.word = "neapolitan", .scale = 27},
    {.word = "altered", .scale = 29},
    {.word = "super locrian", .scale = 29},
    {.word = "prometheus", .scale = 30},
    {.word = "persian", .scale = 31},
    {.word = "major pentatonic", .scale = 4},
    {.word = "minor pentatonic", .scale = 5},
    {.word = "pentatonic", .scale = 5},
    {.word = "blues", .scale = 6},
    {.word = "dorian", .scale = 7},
    {.word = "phrygian", .scale = 8},
    {.word = "mixolydian", .scale = 9},
    {.word = "lydian", .scale = 11},
    {.word = "locrian", .scale = 12},
    {.word = "chromatic", .scale = 0},
    {.word = "aeolian", .scale = 2},
    {.word = "ionian", .scale = 1},
}};

// Scale names that also read as ordinary adjectives after the article: in "a blues singer" the "a"
// is no note. parse_key_scale then asks for a key word before the "a".
constexpr std::array<std::string_view, 10> AMBIGUOUS_SCALE_WORDS{
    "blues",   "gypsy",   "bebop",    "arabic",    "altered",
    "persian", "spanish", "egyptian", "chromatic", "diminished"};

namespace {

constexpr std::array GATE_WORDS =
    std::to_array<std::string_view>({"preset", "load", "mode", "vibe", "setting"});
constexpr std::array STRONG_WORDS =
    std::to_array<std::string_view>({"a lot", "way more", "much more", "way less", "much less", "really",
                                     "very", "super", "extremely", "tons", "heavy"});
constexpr std::array MILD_WORDS = std::to_array<std::string_view>(
    {"a little", "a bit", "slightly", "touch", "tad", "little bit", "subtle"});
// These scale the relative changes of a rule: an add of 10 becomes 18 or 5. A request with words
// from both lists counts as strong.
constexpr float STRONG_FACTOR = 1.8f, MILD_FACTOR = 0.5f;

constexpr std::array QUALITY_WORDS = std::to_array<std::string_view>(
    {"pro",         "professional", "better",       "good",        "great",      "proper",   "nice",
     "industry",    "radio",        "radio ready",  "radio-ready", "commercial", "polished", "polish",
     "mix ready",   "mix-ready",    "studio",       "expensive",   "modern",     "fix my",   "improve",
     "improve the", "best",         "clean up the", "standard"});

constexpr std::array PRO_COMPRESSION{to("d_on", 1),      to("ckind", 1), to("thr", -18),  to("ratio", 4),
                                     to("atk", 2),       to("rel", 60),  to("knee", 6),   to("mkup", 3),
                                     to("dmix", 100),    to("c2_on", 1), to("c2kind", 2), to("thr2", -20),
                                     to("ratio2", 2.5f), to("atk2", 10), to("rel2", 200), to("mkup2", 2)};
constexpr std::array PRO_EQ{to("c_on", 1), to("hpf", 90),    to("eq_on", 1),  to("on_4", 1),
                            to("t_4", 0),  to("f_4", 300),   to("q_4", 1.2f), to("g_4", -2.5f),
                            to("e_on", 1), to("pres", 1.5f), to("air", 2.5f)};
constexpr std::array PRO_REVERB{to("rev_on", 1),  to("revk", 0),     to("rev", 14),
                                to("rsize", 45),  to("rpre", 30),    to("rdamp", 55),
                                to("revlc", 300), to("revhc", 9000), to("revduck", 35)};
constexpr std::array PRO_DELAY{to("dly_on", 1),     to("dlydiv", 14),  to("dly", 14), to("dlyfb", 30),
                               to("dlytone", 3500), to("dlyduck", 50), to("pp", 1)};
constexpr std::array PRO_TUNING{to("t_on", 1), to("speed", 70), to("amt", 90), to("human", 30)};
constexpr std::array PRO_DE_ESSER{to("ds_on", 1), to("deess", 35), to("dsfreq", 6500)};
// A lighter blend of the single recipes rather than their sum: the mud dip is -2 instead of -2.5,
// "deess" 30 instead of 35 and "rev" 12 instead of 14, and delay and tuning are left alone.
constexpr std::array PRO_WHOLE_CHAIN{
    to("c_on", 1),   to("hpf", 90),  to("eq_on", 1),   to("on_4", 1),   to("t_4", 0),       to("f_4", 300),
    to("g_4", -2),   to("d_on", 1),  to("ckind", 1),   to("thr", -18),  to("ratio", 4),     to("atk", 2),
    to("rel", 60),   to("c2_on", 1), to("c2kind", 2),  to("thr2", -20), to("ratio2", 2.5f), to("ds_on", 1),
    to("deess", 30), to("e_on", 1),  to("pres", 1.5f), to("air", 2.5f), to("rev_on", 1),    to("revk", 0),
    to("rev", 12),   to("rpre", 30)};

}  // namespace

// pro_quality_request picks rows by fixed index, so the order here and the numbers there must
// change together. Each label follows "Done" and a dash in the reply and has to read on from
// there.
constexpr std::array<ProRecipe, 7> PRO_RECIPES{{
    {.label = "set up pro vocal compression: a fast FET catches the peaks, a smooth opto evens it out",
     .changes = PRO_COMPRESSION},
    {.label = "set up a pro vocal EQ: low cut, a dip in the mud, presence and air", .changes = PRO_EQ},
    {.label = "set up a pro vocal reverb: a plate with pre-delay, cut lows and highs, ducked while you sing",
     .changes = PRO_REVERB},
    {.label = "set up a pro vocal delay: quarter-note ping-pong, darkened, ducked under the vocal",
     .changes = PRO_DELAY},
    {.label = "set up pro tuning: in key and tight, with enough humanize to stay natural",
     .changes = PRO_TUNING},
    {.label = "set up a pro de-esser on the S's (around 6.5 kHz)", .changes = PRO_DE_ESSER},
    {.label = "gave it a polished, mix-ready chain: low cut, mud dip, two-stage compression, de-esser, "
              "presence, air and a light plate",
     .changes = PRO_WHOLE_CHAIN},
}};

namespace {

// [SECTION] Key and scale

std::vector<std::string_view> split_white_space(std::string_view text) {
    // The views point into `text`, which must outlive them. A word is stored only if it has bytes,
    // so runs of white space and white space at either end add no empty entries.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const fw::Utf8Char c = fw::utf8_first(text.substr(pos));
        if (fw::is_white_space(c.code)) {
            if (pos > start) words.push_back(text.substr(start, pos - start));
            start = pos + c.bytes;
        }
        pos += c.bytes;
    }
    if (start < text.size()) words.push_back(text.substr(start));
    return words;
}

// One of these before a note is the evidence parse_key_scale wants for doubtful words: "am" alone
// is a verb, "in am" is A minor.
bool is_key_word(std::string_view word) {
    return word == "of" || word == "in" || word == "key";
}

bool starts_with_number(std::string_view word) {
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

}  // namespace

// Takes the first word that passes as a note, so of two keys in one request the earlier wins. Each
// word is judged with its neighbours as evidence: the words after it may name a scale, the one
// before may be a key word. A note name that is also common in ordinary text needs such support;
// otherwise the scan moves on to the next word.
std::optional<KeyScale> parse_key_scale(std::string_view text) {
    std::string s(text);
    // Joins the accidental to its letter before the split, so "c sharp minor" becomes "c# minor".
    // As separate words, the note would be read as a plain C.
    platform::replace_all(s, " sharp", "#");
    platform::replace_all(s, " flat", "b");
    platform::replace_all(s, "\u266F", "#");
    platform::replace_all(s, "\u266D", "b");
    const std::vector<std::string_view> words = split_white_space(s);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view v = trim_punctuation(words[i]);
        const std::string_view next =
            i + 1 < words.size() ? trim_non_alnum(words[i + 1]) : std::string_view{};
        const std::string_view previous = i > 0 ? trim_non_alnum(words[i - 1]) : std::string_view{};
        std::string tail;
        // Two words are needed for names such as "harmonic minor". The second one also lets a
        // filler stand between: "c in dorian" has the tail "in dorian" and still gives scale 7.
        for (std::size_t k = i + 1; k < words.size() && k <= i + 2; ++k) {
            if (!tail.empty()) tail += ' ';
            tail += words[k];
        }
        tail = fw::lower_full(tail);

        std::optional<std::uint8_t> scale;
        const auto named = std::ranges::find_if(
            SCALE_WORDS, [&](const ScaleWord& w) { return tail.find(w.word) != std::string::npos; });
        if (named != SCALE_WORDS.end())
            scale = named->scale;
        else if (next == "m" || next == "min" || next == "minor")
            scale = 2;
        else if (next == "maj" || next == "major")
            scale = 1;

        std::string_view note = v;
        // The short minor form: "c#m" splits into "c#" and scale 2. The length limit covers a
        // letter, an optional accidental and the "m"; a word such as "him" gets this far too, but
        // "hi" is no note name.
        if (v.ends_with('m') && (v.size() == 2 || v.size() == 3)) {
            note = v.substr(0, v.size() - 1);
            scale = 2;
        }
        const auto found = std::ranges::find(NOTE_NAMES, note, &NoteName::name);
        if (found == NOTE_NAMES.end()) continue;
        // A bare letter is too weak by itself: "c" passes in "c major" or "key of c", not in
        // "vitamin c". "f#" has two characters and needs no such support.
        if (!scale && note.size() == 1 && !is_key_word(previous)) continue;
        // "a persian style" is skipped here, while "in a persian scale" goes through as A with
        // scale 31.
        if (note == "a" && scale &&
            std::ranges::find(AMBIGUOUS_SCALE_WORDS, next) != AMBIGUOUS_SCALE_WORDS.end() &&
            !is_key_word(previous))
            continue;
        // "am" is also the English verb ("i am ..."), and "db" after a number is decibels ("3 db"):
        // neither names a key without a key word before it.
        // Likewise "fm" or "em" ("an fm radio", "em, make it brighter"): a two-letter word ending
        // in "m" names a minor key only after a key word.
        if (v.size() == 2 && v.ends_with('m') && !is_key_word(previous)) continue;
        // "in a small room", "in a bit": after "in", a lone "a" is the article unless a scale follows.
        if (note == "a" && previous == "in" && !scale) continue;
        if (note == "db" && starts_with_number(previous)) continue;
        return KeyScale{.key = found->pitch_class, .scale = scale};
    }
    return std::nullopt;
}

// [SECTION] Pro recipes

std::optional<ProRecipe> pro_quality_request(std::string_view text) {
    const PhraseText words(text);
    if (std::ranges::none_of(QUALITY_WORDS, [&](std::string_view w) { return words.contains(w); }))
        return std::nullopt;
    const auto w = [&](std::string_view word) { return words.contains(word); };
    // Also matches inside longer words, so "frequenc" covers "frequency" and "frequencies". Short
    // topics such as "tone" stay whole words because they sit inside others, as in "stone".
    const auto w_plus = [&](std::string_view word) {
        return w(word) || text.find(word) != std::string_view::npos;
    };
    constexpr std::array DE_ESSER_WORDS = std::to_array<std::string_view>({"de-ess", "esses", "harsh"});
    constexpr std::array CHAIN_WORDS = std::to_array<std::string_view>(
        {"vocal", "voice", "mix", "sound", "chain", "overall", "everything", "it"});
    // The first topic that matches wins, and the whole-chain words come last because they turn up
    // in narrower requests too: "pro vocal eq" holds "vocal" but must return the EQ recipe.
    if (w_plus("compression") || w_plus("compress") || w_plus("squash") || w("level")) return PRO_RECIPES[0];
    if (w("eq") || w("tone") || w_plus("frequenc")) return PRO_RECIPES[1];
    if (w_plus("reverb") || w("space") || w("room")) return PRO_RECIPES[2];
    if (w("delay") || w("echo")) return PRO_RECIPES[3];
    if (w_plus("autotune") || w("tune") || w("pitch")) return PRO_RECIPES[4];
    if (any_keyword_loose(text, DE_ESSER_WORDS)) return PRO_RECIPES[5];
    if (any_keyword_loose(text, CHAIN_WORDS)) return PRO_RECIPES[6];
    return std::nullopt;
}

namespace {

// [SECTION] Rules and the word-overlap guess

bool is_reset_rule(const AssistRule& rule) {
    // The label's first word is what marks the rule, so rewording a label changes behaviour: such
    // a rule loads "Init" in place of its own change list and is never picked by the overlap
    // guess.
    return rule.label.starts_with("reset");
}

// OnlyNegated means a keyword was there but refused, which the parser must tell apart from no
// keyword at all.
enum class Firing { None, Fired, OnlyNegated };

// A rule fires at its first keyword that occurs as whole words and is not negated ("not darker",
// "too much reverb"); keywords that are negative themselves ("less reverb") fire as they stand.
Firing rule_firing(const AssistRule& rule, const PhraseText& words) {
    Firing result = Firing::None;
    for (const std::string_view keyword : rule.keyword_list()) {
        if (!words.contains(keyword)) continue;
        if (keyword.starts_with("less ") || keyword.starts_with("no ")) return Firing::Fired;
        const std::string keyword_text(keyword);
        // The negated forms are looked up in the whole request, not at one occurrence, so a single
        // "no reverb" also silences a second, plain "reverb" for this keyword. "too bright"
        // arrives here as "less bright", because read_too_as_less ran first.
        const bool negated = words.contains("less " + keyword_text) || words.contains("no " + keyword_text) ||
                             words.contains("too " + keyword_text) || words.contains("not " + keyword_text) ||
                             words.contains("too much " + keyword_text);
        if (!negated) return Firing::Fired;
        result = Firing::OnlyNegated;
    }
    return result;
}

// Which way a request or a rule moves things. A rule that lowers something holds a keyword
// that says so ("less reverb", "too much bass", "no harmony"); one that raises says "more" or
// "add".
enum class Direction { None, Up, Down };

Direction rule_direction(const AssistRule& rule) {
    constexpr std::array DOWN =
        std::to_array<std::string_view>({"less ", "too much ", "no ", "remove ", "reduce ", "kill "});
    constexpr std::array UP = std::to_array<std::string_view>({"more ", "add "});
    const auto starts_any = [&](std::span<const std::string_view> prefixes) {
        return std::ranges::any_of(rule.keyword_list(), [&](std::string_view k) {
            return std::ranges::any_of(prefixes, [&](std::string_view p) { return k.starts_with(p); });
        });
    };
    // Down is tested first, so a rule with keywords of both kinds counts as lowering. The space at
    // the end of a prefix keeps "no " from matching a word such as "noise".
    if (starts_any(DOWN)) return Direction::Down;
    if (starts_any(UP)) return Direction::Up;
    return Direction::None;
}

// "turn the reverb down" reads as "turn down the reverb": the direction words count wherever they
// stand. Both directions at once say nothing.
Direction request_direction(const PhraseText& words) {
    constexpr std::array UP = std::to_array<std::string_view>({"more", "up", "add"});
    constexpr std::array DOWN =
        std::to_array<std::string_view>({"less", "down", "remove", "no", "stop", "off", "fewer"});
    const auto any = [&](std::span<const std::string_view> list) {
        return std::ranges::any_of(list, [&](std::string_view w) { return words.contains(w); });
    };
    const bool up = any(UP), down = any(DOWN);
    if (up == down) return Direction::None;
    return up ? Direction::Up : Direction::Down;
}

// "too bright", "way too bright" and "not too bright" all ask for less of it. Phrases that are
// keywords as they stand ("too much reverb", "too nasal") are kept.
std::string read_too_as_less(std::string text) {
    // Dropping "not" first brings both wordings to one form: "not too bright" becomes "too bright"
    // and then "less bright".
    platform::replace_all(text, "not too ", "too ");
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find("too ", pos)) != std::string::npos; pos = hit + 4) {
        out.append(text, pos, hit - pos);
        // Without this test the end of "tattoo " would be rewritten as well.
        const bool word_start = hit == 0 || text[hit - 1] == ' ';
        const std::string_view rest = std::string_view(text).substr(hit);
        const bool keyword = std::ranges::any_of(INTENT_RULES, [&](const AssistRule& rule) {
            return std::ranges::any_of(rule.keyword_list(), [&](std::string_view k) {
                return k.starts_with("too ") && rest.starts_with(k) &&
                       (rest.size() == k.size() || rest[k.size()] == ' ');
            });
        });
        // "way too bright" turns into "way less bright", which holds the strong phrase "way less"
        // and so raises the factor to 1.8.
        out += word_start && !keyword && !rest.starts_with("too much ") ? "less " : "too ";
    }
    out.append(text, pos);
    return out;
}

// The rule whose keywords share the most stems with the request (a keyword whose every stem is
// present counts double); the first of equal scores. Nothing when no stem is shared. A rule that
// moves against the request's direction is never picked. One shared stem alone is no evidence
// under four letters ("c" of "c 12"), nor at four when it was cut from a longer word on one side
// only ("show" of "shower").
const AssistRule* best_overlap_rule(std::string_view text, Direction direction) {
    std::vector<std::string> request = request_stems(text);
    if (request.empty()) return nullptr;
    std::ranges::sort(request);
    const AssistRule* best = nullptr;
    std::size_t best_score = 0;
    for (const AssistRule& rule : INTENT_RULES) {
        if (is_reset_rule(rule)) continue;
        const Direction moves = rule_direction(rule);
        // The two directions are not symmetric. A request to raise accepts rules without a
        // direction and refuses only lowering ones; a request to lower accepts nothing but
        // lowering rules, since a rule without a direction could add what the user wants less of.
        if (direction == Direction::Up && moves == Direction::Down) continue;
        if (direction == Direction::Down && moves != Direction::Down) continue;
        std::size_t score = 0;
        for (const std::string_view keyword : rule.keyword_list()) {
            const std::vector<std::string> stems = keyword_stems(keyword);
            std::size_t m = 0;
            std::string_view shared;
            for (const std::string& s : stems) {
                if (!std::ranges::binary_search(request, s)) continue;
                ++m;
                // A view into `stems`, valid because `s` is a reference; a copy per step would
                // leave it dangling. It is read only when m is 1, so overwriting it on further
                // matches does no harm.
                shared = s;
            }
            if (m == 1 && (shared.size() < 4 || (shared.size() == 4 && contains_phrase(keyword, shared) !=
                                                                           contains_phrase(text, shared))))
                m = 0;
            // A full match outranks a partial one of the same size: two of two stems score 4, two
            // of three score 2, and a fully matched single stem also scores 2.
            if (m > 0 && m == stems.size()) m *= 2;
            score = std::max(score, m);
        }
        if (score > best_score) {
            best_score = score;
            best = &rule;
        }
    }
    return best;
}

void add_rule(const AssistRule& rule, float factor, std::vector<std::string_view>& labels,
              std::vector<ParamChange>& changes) {
    labels.push_back(rule.label);
    for (ParamChange change : rule.change_list()) {
        // Only relative changes are scaled; a value that is to be set, such as a switch or a mode,
        // would become wrong. `change` is a copy, so the rule table keeps its values.
        if (change.kind == ChangeKind::Add) change.value *= factor;
        changes.push_back(change);
    }
}

// Searches in three passes, from the surest to the loosest: aliases, then names in the signature
// category, then, only with a gate word, the whole bank. Aliases go in table order, so "death
// metal vocal" stops at "death metal" before the general "metal vocal" is tried. Keys of five or
// more bytes also match inside longer words; a shorter one such as "kpop" must stand alone.
std::optional<std::string_view> find_style_preset(std::string_view t, const PhraseText& words, bool gate) {
    for (const StyleAlias& alias : STYLE_ALIASES)
        if (words.contains(alias.key) ||
            (alias.key.size() >= 5 && t.find(alias.key) != std::string_view::npos))
            return alias.preset;
    for (const FactoryPreset& preset : FACTORY_PRESETS) {
        if (preset.category != "Signature Styles") continue;
        const std::string name = platform::ascii_lower(preset.name);  // bank names are ASCII
        // Names of eight bytes or fewer are skipped here, since plain text could hold them by
        // chance; with a gate word the last pass can still find them. The table's own name is
        // returned, because the lowered copy ends with this step.
        if (name.size() > 8 && t.find(name) != std::string_view::npos) return preset.name;
    }
    if (!gate) return std::nullopt;
    for (const FactoryPreset& preset : FACTORY_PRESETS) {
        std::string name = platform::ascii_lower(preset.name);
        platform::replace_all(name, " style", "");
        if (name.size() >= 4 && words.contains(name)) return preset.name;
    }
    return std::nullopt;
}

std::string join_labels(std::span<const std::string_view> labels) {
    std::string out;
    for (const std::string_view label : labels) {
        if (!out.empty()) out += ", ";
        out += label;
    }
    return out;
}

}  // namespace

// [SECTION] Parser

SoundChange parse_sound_request(std::string_view clause) {
    // Refused before any other work, so the repeated searches below run only on text of bounded
    // length.
    if (clause.size() > MAX_REQUEST_BYTES) return {.reply = std::string(TOO_LONG_REPLY)};
    const std::string t = read_too_as_less(normalize_request(clause));
    if (t.empty()) return {.reply = std::string(EMPTY_REQUEST_REPLY)};
    const PhraseText words(t);

    SoundChange result;
    result.preset = find_style_preset(t, words, contains_any(t, GATE_WORDS));
    // Whole words: "stadium" holds "tad" and "every" holds "very".
    const auto any_word = [&](std::span<const std::string_view> list) {
        return std::ranges::any_of(list, [&](std::string_view w) { return words.contains(w); });
    };
    const float factor = any_word(STRONG_WORDS) ? STRONG_FACTOR : any_word(MILD_WORDS) ? MILD_FACTOR : 1.0f;
    std::vector<std::string_view> labels;

    if (!result.preset) {
        if (const std::optional<ProRecipe> recipe = pro_quality_request(t)) {
            labels.push_back(recipe->label);
            // Copied as they stand: the strength factor applies to rules only, so "really
            // professional" and "professional" give the same values.
            result.changes.assign(recipe->changes.begin(), recipe->changes.end());
        }
    }
    bool only_negated = false;
    if (!result.preset && labels.empty()) {
        // There is no early exit: each rule that fires adds its label, so one request can move
        // several things at once.
        for (const AssistRule& rule : INTENT_RULES) {
            const Firing firing = rule_firing(rule, words);
            only_negated |= firing == Firing::OnlyNegated;
            if (firing != Firing::Fired) continue;
            if (is_reset_rule(rule)) {
                // The loop goes on, so a request to reset and add reverb can yield "Init" plus the
                // changes of a reverb rule.
                result.preset = "Init";
                labels.push_back(rule.label);
            } else {
                add_rule(rule, factor, labels, result.changes);
            }
        }
    }
    // Runs even after a preset was found: "k-pop in c minor" gives "K-Pop Boy Group Lead" plus key
    // 0 and scale 2.
    const std::optional<KeyScale> key = parse_key_scale(t);
    // A keyword that was only met negated ("not darker") must not come back through the overlap
    // guess, which cannot see the negation.
    if (!result.preset && labels.empty() && !key && !only_negated) {
        if (const AssistRule* rule = best_overlap_rule(t, request_direction(words)))
            add_rule(*rule, factor, labels, result.changes);
    }
    if (key) {
        result.changes.push_back(to("key", key->key));
        if (key->scale) result.changes.push_back(to("scale", *key->scale));
        labels.push_back("set the key");
    }

    const std::string joined = join_labels(labels);
    // With both a preset and labels, as for "k-pop in c minor", the reply names the work done and
    // then the preset loaded. Only a request that gave neither is answered as not understood.
    if (result.preset && !labels.empty())
        result.reply = "Done \u2014 " + joined + ". Loaded \"" + std::string(*result.preset) + "\".";
    else if (result.preset)
        result.reply =
            "Loaded \"" + std::string(*result.preset) + "\". Tweak from here or ask me for more changes.";
    else if (!labels.empty())
        result.reply = "Done \u2014 " + joined + ".";
    else
        result.reply = std::string(NOT_UNDERSTOOD_REPLY);
    return result;
}

}  // namespace keld
