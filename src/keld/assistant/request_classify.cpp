/*
 * Sorts one typed clause into a command for the assistant. classify_request lowercases and trims
 * the clause, then tries the tests from narrow to broad: fixed phrases, problem words, questions
 * about a control, switches, parameter moves, and last a free sound request, which takes whatever
 * is left. The first test that accepts decides, so the order of the tests is part of the
 * behaviour. The helpers read static tables and share no changing state; the public parsers
 * lowercase their own input, so they can also be called directly.
 */
#include "keld/assistant/request_classify.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <span>

#include "framework/unicode.h"
#include "keld/assistant/request_text.h"
#include "keld/assistant/sound_request.h"
#include "platform/text.h"

// Index
// [SECTION] Tables
// [SECTION] Problems, switches, scenes
// [SECTION] Parameter phrases
// [SECTION] Classification

namespace keld {

// [SECTION] Tables

constexpr std::array<ProblemGroup, 16> PROBLEM_GROUPS{{
    {.id = 0, .words = {"muddy", "mud", "boxy", "cloudy", "muffled"}},
    {.id = 1, .words = {"harsh", "piercing", "shrill", "nasal", "honky"}},
    {.id = 2, .words = {"sibilant", "esses", "s sounds", "hissy s", "lispy"}},
    {.id = 3, .words = {"thin", "weak", "small", "tinny"}},
    {.id = 4, .words = {"dull", "dark", "lifeless", "flat"}},
    {.id = 5, .words = {"boomy", "bassy", "rumble", "rumbly"}},
    {.id = 6,
     .words = {"buried", "lost in the beat", "can't hear", "cant hear", "too quiet", "quiet", "sits low"}},
    {.id = 7, .words = {"too loud", "clipping", "clips", "peaking", "red"}},
    {.id = 8, .words = {"distorted", "crunchy", "broken", "crackling", "crackly"}},
    {.id = 9, .words = {"robotic", "too tuned", "fake", "warbly", "warble"}},
    {.id = 10, .words = {"off key", "out of tune", "off pitch", "flat notes", "sharp notes", "pitchy"}},
    {.id = 11, .words = {"noisy", "hiss", "background noise", "fan", "buzz", "hum"}},
    {.id = 12, .words = {"roomy", "echoey room", "bedroom", "boxy room", "reflections"}},
    {.id = 13, .words = {"uneven", "jumpy", "inconsistent", "up and down", "volume jumps"}},
    {.id = 14, .words = {"far away", "distant", "too far", "behind the beat", "washed out", "too wet"}},
    {.id = 15, .words = {"dry", "too dry", "boring", "plain", "naked"}},
}};

// Several names may lead to one switch. longest_phrase_match picks the longest name found, so
// "turn off the auto tune" matches "auto tune" rather than "tune", and row order matters just
// between names of equal length. The size is written out: a row too many fails to compile, while a
// row too few leaves an empty entry at the end.
constexpr std::array<ControlSwitchName, 34> CONTROL_SWITCH_NAMES{{
    {.name = "cleanup", .switch_id = "c_on"},    {.name = "clean up", .switch_id = "c_on"},
    {.name = "eq", .switch_id = "eq_on"},        {.name = "equalizer", .switch_id = "eq_on"},
    {.name = "compressor", .switch_id = "d_on"}, {.name = "compression", .switch_id = "d_on"},
    {.name = "dynamics", .switch_id = "d_on"},   {.name = "multiband", .switch_id = "mb_on"},
    {.name = "de-esser", .switch_id = "ds_on"},  {.name = "deesser", .switch_id = "ds_on"},
    {.name = "autotune", .switch_id = "t_on"},   {.name = "auto-tune", .switch_id = "t_on"},
    {.name = "auto tune", .switch_id = "t_on"},  {.name = "tune", .switch_id = "t_on"},
    {.name = "tuning", .switch_id = "t_on"},     {.name = "pitch correction", .switch_id = "t_on"},
    {.name = "harmony", .switch_id = "h_on"},    {.name = "harmonies", .switch_id = "h_on"},
    {.name = "tone", .switch_id = "e_on"},       {.name = "saturation", .switch_id = "e_on"},
    {.name = "fx", .switch_id = "f_on"},         {.name = "effects", .switch_id = "f_on"},
    {.name = "rack", .switch_id = "rk_on"},      {.name = "doubler", .switch_id = "dbl_on"},
    {.name = "doubles", .switch_id = "dbl_on"},  {.name = "delay", .switch_id = "dly_on"},
    {.name = "echo", .switch_id = "dly_on"},     {.name = "reverb", .switch_id = "rev_on"},
    {.name = "verb", .switch_id = "rev_on"},     {.name = "imager", .switch_id = "i_on"},
    {.name = "limiter", .switch_id = "lon"},     {.name = "restore", .switch_id = "rnoise"},
    {.name = "smooth", .switch_id = "sm_on"},    {.name = "resonance tamer", .switch_id = "sm_on"},
}};

// The longest phrase wins here too, which lets short and long names live side by side: "reverb
// size" has 11 characters against 6 for "reverb", so it reaches "rsize" and not "rev". A new
// phrase can therefore go anywhere, unless it ties in length with another that can occur in the
// same clause.
constexpr std::array<ParamPhrase, 75> PARAM_PHRASES{{
    {.phrase = "reverb size", .id = "rsize"},
    {.phrase = "room size", .id = "rsize"},
    {.phrase = "pre delay", .id = "rpre"},
    {.phrase = "predelay", .id = "rpre"},
    {.phrase = "pre-delay", .id = "rpre"},
    {.phrase = "reverb damping", .id = "rdamp"},
    {.phrase = "damping", .id = "rdamp"},
    {.phrase = "reverb", .id = "rev"},
    {.phrase = "verb", .id = "rev"},
    {.phrase = "delay feedback", .id = "dlyfb"},
    {.phrase = "feedback", .id = "dlyfb"},
    {.phrase = "repeats", .id = "dlyfb"},
    {.phrase = "delay tone", .id = "dlytone"},
    {.phrase = "delay", .id = "dly"},
    {.phrase = "echo", .id = "dly"},
    {.phrase = "doubler", .id = "dbl"},
    {.phrase = "doubles", .id = "dbl"},
    {.phrase = "threshold", .id = "thr"},
    {.phrase = "thresh", .id = "thr"},
    {.phrase = "ratio", .id = "ratio"},
    {.phrase = "attack", .id = "atk"},
    {.phrase = "release", .id = "rel"},
    {.phrase = "makeup", .id = "mkup"},
    {.phrase = "make up", .id = "mkup"},
    {.phrase = "compression mix", .id = "dmix"},
    {.phrase = "parallel", .id = "dmix"},
    {.phrase = "retune speed", .id = "speed"},
    {.phrase = "tune speed", .id = "speed"},
    {.phrase = "tuning speed", .id = "speed"},
    {.phrase = "humanize", .id = "human"},
    {.phrase = "tune amount", .id = "amt"},
    {.phrase = "correction", .id = "amt"},
    {.phrase = "formant", .id = "formant"},
    {.phrase = "pitch shift", .id = "shift"},
    {.phrase = "transpose", .id = "shift"},
    {.phrase = "air", .id = "air"},
    {.phrase = "presence", .id = "pres"},
    {.phrase = "low end", .id = "low"},
    {.phrase = "low shelf", .id = "low"},
    {.phrase = "bass", .id = "low"},
    {.phrase = "tilt", .id = "tilt"},
    {.phrase = "saturation", .id = "drive"},
    {.phrase = "drive", .id = "drive"},
    {.phrase = "exciter", .id = "exc"},
    {.phrase = "distortion", .id = "dist"},
    {.phrase = "lofi", .id = "lofi"},
    {.phrase = "lo-fi", .id = "lofi"},
    {.phrase = "chorus", .id = "cho"},
    {.phrase = "ensemble", .id = "ens"},
    {.phrase = "phaser", .id = "pha"},
    {.phrase = "shimmer", .id = "shim"},
    {.phrase = "de-esser", .id = "deess"},
    {.phrase = "deesser", .id = "deess"},
    {.phrase = "de-ess", .id = "deess"},
    {.phrase = "de ess", .id = "deess"},
    {.phrase = "low cut", .id = "hpf"},
    {.phrase = "high pass", .id = "hpf"},
    {.phrase = "highpass", .id = "hpf"},
    {.phrase = "hpf", .id = "hpf"},
    {.phrase = "gate", .id = "gate"},
    {.phrase = "leveler", .id = "lev"},
    {.phrase = "harmony level", .id = "hmix"},
    {.phrase = "harmonies", .id = "hmix"},
    {.phrase = "harmony", .id = "hmix"},
    {.phrase = "spread", .id = "spread"},
    {.phrase = "width", .id = "wmid"},
    {.phrase = "stereo width", .id = "wmid"},
    {.phrase = "upward", .id = "mbup"},
    {.phrase = "multiband depth", .id = "mbdep"},
    {.phrase = "output", .id = "out"},
    {.phrase = "volume", .id = "out"},
    {.phrase = "input gain", .id = "in"},
    {.phrase = "input", .id = "in"},
    {.phrase = "ceiling", .id = "ceil"},
    {.phrase = "mix", .id = "mix"},
}};

// Unlike the two tables above, this one is searched from the top with a plain substring test, and
// the first hit wins. Longer spellings must stay above the shorter ones they contain: with "1/8"
// above "1/8t", or "eighth" above "dotted eighth", the triplet and dotted forms would never be
// found. The division text must equal an entry of DIVISION_NAMES, capitals included, or it turns
// into the default step.
constexpr std::array<DelayDivisionWord, 26> DELAY_DIVISION_WORDS{{
    {.word = "slap", .division = "Slap"},
    {.word = "1/64t", .division = "1/64T"},
    {.word = "1/64d", .division = "1/64D"},
    {.word = "1/64", .division = "1/64"},
    {.word = "1/32t", .division = "1/32T"},
    {.word = "1/32d", .division = "1/32D"},
    {.word = "1/32", .division = "1/32"},
    {.word = "1/16t", .division = "1/16T"},
    {.word = "1/16d", .division = "1/16D"},
    {.word = "1/16", .division = "1/16"},
    {.word = "1/8t", .division = "1/8T"},
    {.word = "1/8d", .division = "1/8D"},
    {.word = "dotted eighth", .division = "1/8D"},
    {.word = "1/8", .division = "1/8"},
    {.word = "eighth", .division = "1/8"},
    {.word = "1/4t", .division = "1/4T"},
    {.word = "1/4d", .division = "1/4D"},
    {.word = "dotted quarter", .division = "1/4D"},
    {.word = "1/4", .division = "1/4"},
    {.word = "quarter", .division = "1/4"},
    {.word = "1/2t", .division = "1/2T"},
    {.word = "1/2d", .division = "1/2D"},
    {.word = "1/2", .division = "1/2"},
    {.word = "half note", .division = "1/2"},
    {.word = "1 bar", .division = "1 Bar"},
    {.word = "whole note", .division = "1 Bar"},
}};

namespace {

using Words = std::span<const std::string_view>;

// "dlydiv" steps, in step order.
constexpr std::array DIVISION_NAMES = std::to_array<std::string_view>(
    {"Slap", "1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D",
     "1/8T", "1/8",   "1/8D", "1/4T",  "1/4",   "1/4D", "1/2T",  "1/2",   "1/2D", "1 Bar"});
// The position of "1/4" in DIVISION_NAMES, counting "Slap" as 0. It has to move along if steps are
// inserted before it, and so does the 14 in the DRY fix in problem_fixes.cpp.
constexpr float DEFAULT_DIVISION = 14.0f;  // "1/4"

// The first gate for a problem: without one of these, a word such as "dry" or "thin" in a plain
// request isn't taken as a complaint.
constexpr std::array PROBLEM_QUESTION_WORDS = std::to_array<std::string_view>(
    {"why", "sounds", "sound", "it's", "its", "too", "is ", "feels", "my vocal", "my voice", "fix the"});

constexpr std::array OFF_WORDS =
    std::to_array<std::string_view>({"turn off", "switch off", "disable", "bypass", "kill", "mute", "no more",
                                     "get rid of", "take off", "take out"});
constexpr std::array ON_WORDS = std::to_array<std::string_view>(
    {"turn on", "switch on", "enable", "activate", "bring back", "add the", "use the"});

// These lists give the direction of a change that comes with a number. " up " needs a space after
// it, so a clause that ends in " up" is tested separately by the parser.
constexpr std::array UP_WORDS = std::to_array<std::string_view>(
    {"raise", "increase", "boost", "turn up", "bring up", " up ", "more", "higher"});
constexpr std::array DOWN_WORDS = std::to_array<std::string_view>(
    {"lower", "decrease", "reduce", "cut", "turn down", "bring down", " down ", "less", "lower"});
// The verbs that are enough without a number. The list is narrower than UP_WORDS: "raise the
// reverb" becomes a step, while "more reverb" gives no parameter move and goes on to the sound
// request.
constexpr std::array STEP_UP_WORDS =
    std::to_array<std::string_view>({"raise", "increase", "turn up", "bring up"});
constexpr std::array STEP_DOWN_WORDS =
    std::to_array<std::string_view>({"lower", "decrease", "reduce", "turn down", "bring down"});
// Sent as +12 or -12 with SetParamMode::Step, so it is not a plain value of the parameter like
// those sent with Set and Add.
constexpr float STEP = 12.0f;

struct SceneWords {
    std::array<std::string_view, 6> words;  // ends at the first empty entry
};
// The position in this array is the scene number parse_scene_target returns: 0 for "verse", 1 for
// "hook", 2 for "bridge", 3 for "ad-lib". The second scene lists "chorus part" because "chorus"
// alone is also a parameter phrase, for "cho".
constexpr std::array SCENE_WORDS{
    SceneWords{.words = {"verse", "verses"}},
    SceneWords{.words = {"hook", "chorus part", "hooks"}},
    SceneWords{.words = {"bridge"}},
    SceneWords{.words = {"ad-lib", "adlib", "ad lib", "ad-libs", "adlibs", "ad libs"}},
};
// Joined directly with a scene word, so the trailing spaces are needed: "in the " and "hook" make
// "in the hook". "in my hook" fits none of the combinations.
constexpr std::array SCENE_PREPOSITIONS =
    std::to_array<std::string_view>({"on the ", "for the ", "in the ", "on ", "for ", "in ", "during the "});

constexpr std::array UNDO_PHRASES = std::to_array<std::string_view>(
    {"undo", "undo that", "go back", "take that back", "revert", "put it back"});
constexpr std::array REDO_PHRASES = std::to_array<std::string_view>({"redo", "redo that"});
// Tested before COACH_PHRASES, so a clause that fits both lists ends the coaching instead of
// starting it.
constexpr std::array STOP_COACHING_PHRASES = std::to_array<std::string_view>(
    {"stop coaching", "no coaching", "stop the coach", "end coaching", "exit coach", "i don't need coaching",
     "dont coach me", "don't coach me"});
constexpr std::array COACH_PHRASES =
    std::to_array<std::string_view>({"coach me", "walk me through", "guide me", "teach me", "step by step",
                                     "help me build", "start coaching", "coach"});
constexpr std::array LISTEN_PHRASES = std::to_array<std::string_view>(
    {"listen", "diagnose", "check my vocal", "check my voice", "analyze", "analyse", "listen to me",
     "what's wrong", "whats wrong", "how does it sound", "listen and fix"});
constexpr std::array FIX_PHRASES =
    std::to_array<std::string_view>({"fix it", "fix that", "do it", "apply it", "apply that", "yes do it",
                                     "go ahead", "apply", "do it for me"});
constexpr std::array WHAT_CHANGED_PHRASES =
    std::to_array<std::string_view>({"what did you change", "what changed", "what did you do", "changes"});
constexpr std::array HELP_PHRASES = std::to_array<std::string_view>(
    {"help", "what can you do", "commands", "how do i use you", "what can i say"});
constexpr std::array EXPLAIN_PRESET_PHRASES =
    std::to_array<std::string_view>({"what is this doing", "what's this doing", "what does this preset do"});
// The second gate, used in classify_request for clauses that don't start with "why". "my voice
// sounds muddy" passes; "it's muddy" passes the first gate through "it's" but has none of these,
// and ends up as a sound request.
constexpr std::array PROBLEM_HINTS =
    std::to_array<std::string_view>({"sounds", "sound ", "too ", "fix the", "my vocal", "my voice"});
// Tried in this order by explained_control. The trailing space keeps a prefix from ending in the
// middle of a longer word.
constexpr std::array QUESTION_PREFIXES =
    std::to_array<std::string_view>({"what does ", "what do ", "what is ", "what's ", "whats ", "explain ",
                                     "tell me about ", "how does ", "what are ", "meaning of "});

// A bare substring test that ignores word boundaries: "tuned" contains "tune". Where a whole word
// is needed, the code uses PhraseText::contains instead.
bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// The result is a copy because the lowercased text is a temporary that ends with this statement; a
// view into it would dangle.
std::string lower_trimmed(std::string_view text) {
    return std::string(fw::trim_white_space(fw::lower_full(text)));
}

// A letter or digit right before `at` / at `at`.

// Deletes every whole-word occurrence of `pattern` whose word part starts at `word_offset`
// inside it (" do": the word after its space; "the ": the word before its space).
void delete_whole_words(std::string& text, std::string_view pattern, std::size_t word_offset,
                        std::size_t word_size) {
    // The loop header has no step because the two branches differ. After an erase the rest of the
    // text has moved down to the same position, so the search resumes there; after a rejected hit
    // it must go one further, or it would find the same one for ever.
    for (std::size_t at = text.find(pattern); at != std::string::npos;) {
        const std::size_t word_at = at + word_offset;
        // Both neighbours of the word are checked, so " do" is removed from "the reverb do" but
        // kept in "the doubler", where a "u" follows.
        if (!alnum_before(text, word_at) && !alnum_at(text, word_at + word_size)) {
            text.erase(at, pattern.size());
            at = text.find(pattern, at);
        } else {
            at = text.find(pattern, at + 1);
        }
    }
}

// Cuts a question down to the name of the control. "what does the de-esser do" leaves "the
// de-esser do" after the prefix, then "the de-esser" without the verb, then "de-esser". The name
// isn't checked against a table here, so the caller may get words that name no control.
std::optional<std::string> explained_control(std::string_view t) {
    for (const std::string_view prefix : QUESTION_PREFIXES) {
        const std::optional<std::string_view> rest = after_pattern(t, prefix);
        if (!rest) continue;
        std::string control(trim_question_end(*rest));
        for (const std::string_view word :
             {std::string_view("do"), std::string_view("does"), std::string_view("mean")})
            delete_whole_words(control, " " + std::string(word), 1, word.size());
        delete_whole_words(control, "the ", 0, 3);
        const std::string_view trimmed = fw::trim_white_space(control);
        // A prefix with nothing left behind it doesn't count as a question, and the next prefix is
        // tried.
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::nullopt;
}

// Compares with the ASCII digits, so the locale plays no part and the bytes of a multi-byte UTF-8
// character, which can be negative chars, are simply not digits.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The run's value as an f32; a value past f32 saturates. Nothing when the run is no number
// ("1.2.3").
std::optional<float> parse_run(std::string_view run) {
    bool negative = false;
    // std::from_chars doesn't accept a leading "+", so the sign is taken off by hand and put back
    // at the end. The run must not be empty; first_number passes at least one digit.
    if (run.front() == '+' || run.front() == '-') {
        negative = run.front() == '-';
        run.remove_prefix(1);
    }
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
    // Checked before the error code: on a range error from_chars still moves past the whole
    // number, so a stop before the end means stray characters. "1.2.3" stops after "1.2" and is
    // refused.
    if (end != run.data() + run.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike and leaves the value untouched. A
        // nonzero digit before the point means too large, which gives FLT_MAX; otherwise the
        // number was a tiny fraction and becomes 0.
        const std::string_view whole = run.substr(0, run.find('.'));
        value = whole.find_first_not_of('0') != std::string_view::npos ? FLT_MAX : 0.0f;
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

struct Number {
    float value;
    // Kept apart from the value because "+2" and "2" parse alike, yet "presence +2" adds 2 while
    // "presence 2" sets it to 2.
    bool plus;  // written with a leading "+"
};

std::optional<Number> first_number(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        // A sign or point starts a number only with a digit right behind it, so "-18" and ".5" are
        // read whole, while the hyphen in "pre-delay" is passed over.
        const bool lead = (c == '+' || c == '-' || c == '.') && i + 1 < s.size() && is_digit(s[i + 1]);
        if (!is_digit(c) && !lead) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < s.size() && (is_digit(s[end]) || s[end] == '.')) ++end;
        if (end < s.size() && s[end] == '/') {  // a fraction's numerator ("1/8")
            i = end + 1;
            continue;
        }
        if (const std::optional<float> value = parse_run(s.substr(i, end - i)))
            return Number{*value, c == '+'};
        ++i;
    }
    return std::nullopt;
}

// Brings the spoken forms into the table's spelling first, in either word order: "dotted 1/8" and
// "1/8 dotted" both become "1/8d", which finds "1/8D" and so step 12.
std::optional<ParamRequest> delay_division(std::string_view s) {
    std::string d(s);
    struct Mark {
        std::string_view word, suffix;
    };
    constexpr std::array MARKS{Mark{"dotted", "d"}, Mark{"triplet", "t"}};
    for (const std::string_view fraction : {"1/32", "1/16", "1/8", "1/4", "1/2"}) {
        for (const Mark& mark : MARKS) {
            const std::string joined = std::string(fraction) + std::string(mark.suffix);
            platform::replace_all(d, std::string(fraction) + " " + std::string(mark.word), joined);
            platform::replace_all(d, std::string(mark.word) + " " + std::string(fraction), joined);
        }
    }
    const auto row = std::ranges::find_if(DELAY_DIVISION_WORDS,
                                          [&](const DelayDivisionWord& w) { return contains(d, w.word); });
    // No note length was named. The caller then goes on to read the clause as a change of the
    // delay's own value.
    if (row == DELAY_DIVISION_WORDS.end()) return std::nullopt;
    return ParamRequest{.id = "dlydiv", .mode = SetParamMode::Set, .value = division_index(row->division)};
}

// The entry with the longest name passing the whole-word test; the earlier on equal length.
template <typename Row, std::size_t N>
const Row* longest_phrase_match(const std::array<Row, N>& rows, std::string_view Row::*name,
                                const PhraseText& words) {
    // The length is compared first, so the whole-word test runs just for names that could beat the
    // best so far. The result points into the table, not into the text, and stays valid after the
    // caller's temporary PhraseText is gone. It is null when no name is found.
    const Row* best = nullptr;
    for (const Row& row : rows)
        if ((!best || (row.*name).size() > (best->*name).size()) && words.contains(row.*name)) best = &row;
    return best;
}

}  // namespace

// [SECTION] Problems, switches, scenes

std::uint8_t find_problem_word(std::string_view text) {
    const std::string s = fw::lower_full(text);
    if (!contains_any(s, PROBLEM_QUESTION_WORDS)) return NO_PROBLEM;
    const PhraseText words(s);
    for (const ProblemGroup& group : PROBLEM_GROUPS)
        for (const std::string_view word : group.words)
            if (!word.empty() && words.contains(word)) return group.id;
    // The word lists have a fixed length, and the empty check above skips their unused entries.
    return NO_PROBLEM;
}

std::optional<std::pair<std::string_view, bool>> parse_switch_request(std::string_view text) {
    const std::string s = fw::lower_full(text);
    // The ending is tested as well because "reverb off" has none of the listed phrases. A clause
    // with both an off and an on phrase counts as off, since the on phrases are consulted only
    // when no off phrase was found.
    const bool off = contains_any(s, OFF_WORDS) || s.ends_with(" off");
    if (!off && !contains_any(s, ON_WORDS) && !s.ends_with(" on")) return std::nullopt;
    const ControlSwitchName* row =
        longest_phrase_match(CONTROL_SWITCH_NAMES, &ControlSwitchName::name, PhraseText(s));
    // An on or off phrase without a known control isn't a switch request; the later tests still
    // get the clause.
    if (!row) return std::nullopt;
    return std::pair{row->switch_id, !off};
}

std::optional<std::uint8_t> parse_scene_target(std::string_view request) {
    // Bounds the work of the nested search below, which looks for each scene word behind each
    // preposition.
    if (request.size() > MAX_REQUEST_BYTES) return std::nullopt;
    const std::string s = fw::lower_full(request);
    // Scenes are tried in table order, not in the order they are written: "for the bridge and for
    // the hook" gives 1, the hook.
    for (std::uint8_t scene = 0; scene < SCENE_WORDS.size(); ++scene)
        for (const std::string_view word : SCENE_WORDS[scene].words)
            for (const std::string_view preposition : SCENE_PREPOSITIONS)
                if (!word.empty() && contains(s, std::string(preposition) + std::string(word))) return scene;
    return std::nullopt;
}

float division_index(std::string_view division) noexcept {
    // An exact match, capitals included: "1/8D" gives 12. A name that isn't in the list gives the
    // default quarter note instead of an error.
    const auto it = std::ranges::find(DIVISION_NAMES, division);
    return it == DIVISION_NAMES.end() ? DEFAULT_DIVISION : static_cast<float>(it - DIVISION_NAMES.begin());
}

// [SECTION] Parameter phrases

std::optional<ParamRequest> parse_param_phrase(std::string_view text) {
    // Reads a clause in three stages: which parameter, then a number with its meaning, then a step
    // verb. The first stage must succeed; "set it to 30" names no parameter and gives nothing.
    const std::string s = fw::lower_full(text);
    const ParamPhrase* row = longest_phrase_match(PARAM_PHRASES, &ParamPhrase::phrase, PhraseText(s));
    if (!row) return std::nullopt;
    // A note length has to be looked for before the number, or the digits of "delay 1/8" would be
    // read as an amount. "delay feedback" matches the longer phrase and skips this, unless the
    // clause also says "delay time" or "echo time".
    if (row->id == "dly" || contains(s, "delay time") || contains(s, "echo time"))
        if (const std::optional<ParamRequest> division = delay_division(s)) return division;

    const bool up = contains_any(s, UP_WORDS) || s.ends_with(" up");
    const bool down = contains_any(s, DOWN_WORDS) || s.ends_with(" down");
    ParamRequest request{.id = row->id};
    if (const std::optional<Number> n = first_number(s)) {
        // With a word for down, the change is negative whichever sign was written: "lower the
        // output by 3" and "lower the output by -3" both give -3.
        const float relative = down ? -std::abs(n->value) : std::abs(n->value);
        // " by " or a leading plus makes the number a difference, even when the clause also says
        // "set ". Otherwise a clause without a direction, or with a word that names a target, sets
        // the value as written: "raise the reverb to 30" sets 30 and "threshold at -18" sets -18.
        // What remains is a direction with a bare number, so "raise the reverb 5" adds 5.
        if (contains(s, " by ") || n->plus) {
            request.mode = SetParamMode::Add;
            request.value = relative;
        } else if ((!up && !down) || contains(s, " to ") || contains(s, " at ") || contains(s, "set ")) {
            request.mode = SetParamMode::Set;
            request.value = n->value;
        } else {
            request.mode = SetParamMode::Add;
            request.value = relative;
        }
        return request;
    }
    // No number was given, so the verb alone decides: "turn up the reverb" is a step of +12. A
    // clause with verbs for both directions goes up, since this test comes first.
    if (contains_any(s, STEP_UP_WORDS))
        return ParamRequest{.id = row->id, .mode = SetParamMode::Step, .value = STEP};
    if (contains_any(s, STEP_DOWN_WORDS))
        return ParamRequest{.id = row->id, .mode = SetParamMode::Step, .value = -STEP};
    // A parameter was named, but neither an amount nor a step verb. Returning nothing lets
    // classify_request try the clause as a sound request.
    return std::nullopt;
}

// [SECTION] Classification

AssistCommand classify_request(std::string_view clause) {
    // Too long a clause is answered with a reply and no changes, before the text is lowercased or
    // searched.
    if (clause.size() > MAX_REQUEST_BYTES)
        return command::SoundChange{.change = {.reply = std::string(TOO_LONG_REPLY)}};
    const std::string t = lower_trimmed(clause);

    if (matches_any_phrase(t, UNDO_PHRASES) && !contains(t, "history")) return command::Undo{};
    if (matches_any_phrase(t, REDO_PHRASES)) return command::Redo{};
    if (matches_any_phrase(t, STOP_COACHING_PHRASES)) return command::StopCoaching{};
    if (matches_any_phrase(t, COACH_PHRASES)) return command::CoachMe{};
    // Compared with the whole clause, because these short words are common inside other requests.
    if (t == "next" || t == "skip" || t == "continue" || t == "next step") return command::Next{};
    if (t == "back" || t == "previous step") return command::Back{};
    if (matches_any_phrase(t, LISTEN_PHRASES)) return command::Listen{};
    if (matches_any_phrase(t, FIX_PHRASES)) return command::FixIt{};
    if (matches_any_phrase(t, WHAT_CHANGED_PHRASES)) return command::WhatChanged{};
    if (matches_any_phrase(t, HELP_PHRASES)) return command::Help{};
    // Must stay ahead of explained_control, which also accepts "explain ": "explain this preset"
    // would otherwise ask about a control named "this preset".
    if ((contains(t, "explain") && (contains(t, "preset") || contains(t, "this sound") ||
                                    t.ends_with("explain") || contains(t, "what this does"))) ||
        matches_any_phrase(t, EXPLAIN_PRESET_PHRASES))
        return command::ExplainPreset{};
    // A problem word alone isn't enough: the clause must start with "why" or hold one of the
    // hints. Placed before the switch and parameter tests, so a complaint that also names a
    // control is still answered as a problem.
    if (const std::uint8_t problem = find_problem_word(t);
        problem != NO_PROBLEM && (t.starts_with("why") || contains_any(t, PROBLEM_HINTS)))
        return command::Problem{.group = problem};
    if (std::optional<std::string> control = explained_control(t))
        return command::ExplainControl{.control = std::move(*control)};
    // Placed before the parameter test, so "turn on the delay at 20" is a switch request and its
    // number isn't read.
    if (const auto switched = parse_switch_request(t))
        return command::Switch{.id = switched->first, .on = switched->second};
    if (const std::optional<ParamRequest> request = parse_param_phrase(t))
        return command::SetParam{.request = *request};
    // The last resort takes anything, so each clause yields a command and callers have no empty
    // case to handle.
    return command::SoundChange{.change = parse_sound_request(t)};
}

}  // namespace keld
