#include "keld/assistant/request_text.h"

#include <algorithm>

#include "framework/unicode.h"
#include "platform/text.h"

namespace keld {

constexpr std::array<SynonymPair, 31> SYNONYMS{{
    {.from = "compressor", .to = "compression"},
    {.from = "compressing", .to = "compression"},
    {.from = "comp ", .to = "compression "},
    {.from = "dynamics", .to = "compression"},
    {.from = "equalizer", .to = "eq"},
    {.from = "equaliser", .to = "eq"},
    {.from = "eq'ing", .to = "eq"},
    {.from = "verb", .to = "reverb"},
    {.from = "reverbs", .to = "reverb"},
    {.from = "echoes", .to = "echo"},
    {.from = "keld", .to = "vocal"},
    {.from = "vocals", .to = "vocal"},
    {.from = "auto tune", .to = "autotune"},
    {.from = "pitch correction", .to = "autotune"},
    {.from = "tuning", .to = "tune"},
    {.from = "de-esser", .to = "de-ess"},
    {.from = "deesser", .to = "de-ess"},
    {.from = "deess", .to = "de-ess"},
    {.from = "sibilance", .to = "esses"},
    {.from = "s's", .to = "esses"},
    {.from = "more wide", .to = "wider"},
    {.from = "widen", .to = "wider"},
    {.from = "make it wide", .to = "wider"},
    {.from = "thicken", .to = "thicker"},
    {.from = "fatten", .to = "thicker"},
    {.from = "fatter", .to = "thicker"},
    {.from = "brighten", .to = "brighter"},
    {.from = "darken", .to = "darker"},
    {.from = "warm up", .to = "warmer"},
    {.from = "warm it", .to = "warmer"},
    {.from = "dirtier", .to = "grittier"},
}};

constexpr std::array<std::string_view, 43> STOP_WORDS{
    "the",  "a",    "an",   "it",   "my",  "to",     "and",   "of",     "on",    "in",   "make",
    "more", "less", "some", "can",  "you", "please", "give",  "me",     "add",   "with", "for",
    "this", "that", "is",   "be",   "bit", "get",    "want",  "need",   "like",  "so",   "too",
    "very", "much", "up",   "down", "set", "just",   "sound", "sounds", "vocal", "voice"};

constexpr std::array<std::string_view, 9> CLAUSE_SEPARATORS{" and then ", " then ", " also ", " plus ", "; ",
                                                            ", and ",     ", ",     " & ",    " and "};

namespace {

bool is_word_char(char32_t c) noexcept {
    return c == '#' || c == '\'' || c == '-' || fw::is_letter_or_digit(c);
}

bool is_stop_word(std::string_view word) noexcept {
    return std::ranges::find(STOP_WORDS, word) != STOP_WORDS.end();
}

std::string_view trim_chars(std::string_view text, std::string_view marks, bool front) noexcept {
    if (front) {
        const std::size_t start = text.find_first_not_of(marks);
        text.remove_prefix(start == std::string_view::npos ? text.size() : start);
    }
    const std::size_t last = text.find_last_not_of(marks);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace

bool alnum_before(std::string_view text, std::size_t end) noexcept {
    return end > 0 && fw::is_letter_or_digit(fw::utf8_last(text.substr(0, end)).code);
}
bool alnum_at(std::string_view text, std::size_t start) noexcept {
    return start < text.size() && fw::is_letter_or_digit(fw::utf8_first(text.substr(start)).code);
}

bool contains_any(std::string_view text, std::span<const std::string_view> words) noexcept {
    return std::ranges::any_of(words,
                               [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

std::string keep_word_chars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const fw::Utf8Char c = fw::utf8_first(text);
        if (is_word_char(c.code))
            out.append(text.substr(0, c.bytes));
        else
            out += ' ';
        text.remove_prefix(c.bytes);
    }
    return out;
}

PhraseText::PhraseText(std::string_view text) {
    const std::string mapped = keep_word_chars(text);
    haystack_.reserve(mapped.size() + 2);
    haystack_ += ' ';
    // Word characters leave only ASCII spaces between words: collapse the runs.
    for (const char c : mapped)
        if (c != ' ' || haystack_.back() != ' ') haystack_ += c;
    if (haystack_.back() != ' ') haystack_ += ' ';
    for (std::size_t at = 1; at < haystack_.size();) {
        const std::size_t end = haystack_.find(' ', at);
        words_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
        at = end + 1;
    }
    const auto by_text = [&](const Word& a, const Word& b) { return word(a) < word(b); };
    std::ranges::sort(words_, by_text);
    const auto same = [&](const Word& a, const Word& b) { return word(a) == word(b); };
    words_.erase(std::ranges::unique(words_, same).begin(), words_.end());
}

std::string_view PhraseText::word(const Word& w) const noexcept {
    return std::string_view(haystack_).substr(w.at, w.size);
}

bool PhraseText::has_word(std::string_view w) const noexcept {
    const auto it = std::ranges::lower_bound(words_, w, {}, [&](const Word& x) { return word(x); });
    return it != words_.end() && word(*it) == w;
}

bool PhraseText::scan(std::string_view phrase) const noexcept {
    // " phrase " as a substring, without building the needle.
    for (std::size_t at = haystack_.find(phrase, 1); at != std::string::npos;
         at = haystack_.find(phrase, at + 1)) {
        const std::size_t end = at + phrase.size();
        if (haystack_[at - 1] == ' ' && end < haystack_.size() && haystack_[end] == ' ') return true;
    }
    return false;
}

bool PhraseText::contains(std::string_view phrase) const noexcept {
    if (phrase.empty() || phrase.front() == ' ') return scan(phrase);
    const std::string_view first = phrase.substr(0, phrase.find(' '));
    if (!has_word(first)) return false;
    return first.size() == phrase.size() || scan(phrase);
}

bool contains_phrase(std::string_view text, std::string_view phrase) {
    return PhraseText(text).contains(phrase);
}

bool matches_any_phrase(std::string_view text, std::span<const std::string_view> phrases) {
    if (phrases.empty()) return false;
    const PhraseText words(text);
    return std::ranges::any_of(phrases, [&](std::string_view p) { return text == p || words.contains(p); });
}

bool any_keyword_loose(std::string_view text, std::span<const std::string_view> keywords) {
    if (keywords.empty()) return false;
    const PhraseText words(text);
    return std::ranges::any_of(keywords, [&](std::string_view k) {
        return words.contains(k) || (k.size() > 5 && text.find(k) != std::string_view::npos);
    });
}

std::optional<std::string_view> after_pattern(std::string_view text, std::string_view pattern) {
    const std::size_t at = text.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + pattern.size());
}

std::string normalize_request(std::string_view request) {
    std::string text(fw::trim_white_space(fw::lower_full(request)));
    for (const SynonymPair& pair : SYNONYMS) {
        const std::string_view from = fw::trim_white_space(pair.from), to = fw::trim_white_space(pair.to);
        std::string out;
        std::size_t pos = 0;
        bool changed = false;
        for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
            out.append(text, pos, hit - pos);
            // The character before is read from the text as rebuilt so far.
            const bool whole = !alnum_before(out, out.size()) && !alnum_at(text, hit + from.size());
            out.append(whole ? to : from);
            changed |= whole;
        }
        if (!changed) continue;
        out.append(text, pos);
        text = std::move(out);
    }
    return text;
}

std::vector<std::string> split_clauses(std::string_view request) {
    if (request.size() > MAX_REQUEST_BYTES) return {fw::utf8_valid(request)};
    std::string text = " " + fw::lower_full(request) + " ";
    for (const std::string_view separator : CLAUSE_SEPARATORS) platform::replace_all(text, separator, " | ");
    std::vector<std::string> clauses;
    std::string_view rest = text;
    while (true) {
        const std::size_t bar = rest.find('|');
        const std::string_view piece =
            fw::trim_white_space(trim_sentence_marks(fw::trim_white_space(rest.substr(0, bar))));
        if (!piece.empty()) clauses.emplace_back(piece);
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return clauses;
}

std::string stem_word(std::string_view word) {
    const std::string_view w = trim_non_alnum(word);
    const std::size_t n = w.size();
    struct Suffix {
        std::size_t min_length;
        std::string_view ending;
    };
    // First rule that applies; the length is the whole word's.
    constexpr std::array SUFFIXES{
        Suffix{.min_length = 10, .ending = "ession"}, Suffix{.min_length = 9, .ending = "ation"},
        Suffix{.min_length = 7, .ending = "ing"},     Suffix{.min_length = 8, .ending = "ness"},
        Suffix{.min_length = 7, .ending = "ier"},     Suffix{.min_length = 6, .ending = "ed"},
        Suffix{.min_length = 6, .ending = "er"},      Suffix{.min_length = 6, .ending = "es"},
        Suffix{.min_length = 6, .ending = "ly"},      Suffix{.min_length = 5, .ending = "s"},
        Suffix{.min_length = 5, .ending = "y"},
    };
    for (const Suffix& s : SUFFIXES)
        if (n >= s.min_length && w.ends_with(s.ending)) return std::string(w.substr(0, n - s.ending.size()));
    return std::string(w);
}

std::vector<std::string> request_stems(std::string_view text) {
    std::vector<std::string> stems;
    std::size_t run_start = 0;
    const auto close_run = [&](std::size_t end) {
        const std::string_view run = text.substr(run_start, end - run_start);
        if (!run.empty() && !is_stop_word(run)) stems.push_back(stem_word(run));
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const fw::Utf8Char c = fw::utf8_first(text.substr(pos));
        if (c.code != '-' && !fw::is_letter_or_digit(c.code)) {
            close_run(pos);
            run_start = pos + c.bytes;
        }
        pos += c.bytes;
    }
    close_run(text.size());
    return stems;
}

std::vector<std::string> keyword_stems(std::string_view keyword) {
    std::vector<std::string> stems;
    while (true) {
        const std::size_t space = keyword.find(' ');
        const std::string_view piece = keyword.substr(0, space);
        if (!is_stop_word(piece)) stems.push_back(stem_word(piece));
        if (space == std::string_view::npos) break;
        keyword.remove_prefix(space + 1);
    }
    return stems;
}

std::string_view trim_sentence_marks(std::string_view text) noexcept {
    return trim_chars(text, "!.?", true);
}
std::string_view trim_punctuation(std::string_view text) noexcept {
    return trim_chars(text, "!,.?", true);
}
std::string_view trim_question_end(std::string_view text) noexcept {
    return trim_chars(text, "?.", false);
}

std::string_view trim_non_alnum(std::string_view text) noexcept {
    while (!text.empty()) {
        const fw::Utf8Char c = fw::utf8_first(text);
        if (fw::is_letter_or_digit(c.code)) break;
        text.remove_prefix(c.bytes);
    }
    while (!text.empty()) {
        const fw::Utf8Char c = fw::utf8_last(text);
        if (fw::is_letter_or_digit(c.code)) break;
        text.remove_suffix(c.bytes);
    }
    return text;
}

}  // namespace keld
