#pragma once
// The small text operations under every keyword test of the assistant: the whole-word phrase
// test, lower-casing with synonyms, the split of a request into clauses, a crude English stemmer
// for the word-overlap guess, and the trims. Pure functions over UTF-8 text (any bytes: an
// invalid byte reads as U+FFFD, which is no letter, digit or space); no state, no failure.
// Lengths are in bytes. [editor thread; thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// Longer requests are not read word by word: they get one clause and a short reply.
inline constexpr std::size_t MAX_REQUEST_BYTES = 2048;

// One synonym of `normalize_request`: `from` becomes `to` where it stands as a whole word.
// Cells are trimmed of white space before use ("comp " acts as "comp").
struct SynonymPair {
    std::string_view from, to;
};
extern const std::array<SynonymPair, 31> SYNONYMS;
// Words that carry no meaning for the word-overlap guess.
extern const std::array<std::string_view, 43> STOP_WORDS;
// What splits a request into clauses, in the order they are applied.
extern const std::array<std::string_view, 9> CLAUSE_SEPARATORS;

// A letter or digit right before `end` / right at `start` (none at the ends of the text).
bool alnum_before(std::string_view text, std::size_t end) noexcept;
bool alnum_at(std::string_view text, std::size_t start) noexcept;

// Whether any of `words` occurs in `text` byte for byte, inside a longer word too.
bool contains_any(std::string_view text, std::span<const std::string_view> words) noexcept;

// Every character kept when it is a letter or digit, '#', apostrophe (U+0027) or hyphen-minus,
// every other one (invalid bytes too) turned into one space. Case is kept.
[[nodiscard]] std::string keep_word_chars(std::string_view text);

// A text prepared for many whole-word tests: its words (after `keep_word_chars`) joined by
// single spaces, with a space at each end, and its distinct words in byte order, so that a
// phrase whose first word the text lacks is turned down without a scan of a long request.
class PhraseText {
  public:
    explicit PhraseText(std::string_view text);
    // True when `phrase` (taken as it stands: not mapped, not lower-cased) occurs as whole words.
    [[nodiscard]] bool contains(std::string_view phrase) const noexcept;

  private:
    struct Word {
        std::uint32_t at, size;  // in haystack_ (offsets: the views stay right when it moves)
    };
    [[nodiscard]] std::string_view word(const Word& w) const noexcept;
    [[nodiscard]] bool has_word(std::string_view w) const noexcept;
    [[nodiscard]] bool scan(std::string_view phrase) const noexcept;

    std::string haystack_;
    std::vector<Word> words_;
};

// True when `phrase` occurs in `text` as whole, adjacent words; "1/8 dotted" or "r&b" never do.
[[nodiscard]] bool contains_phrase(std::string_view text, std::string_view phrase);
// True when `text` equals one phrase or contains one as whole words; false for an empty list.
[[nodiscard]] bool matches_any_phrase(std::string_view text, std::span<const std::string_view> phrases);
// True when one keyword passes `contains_phrase`, or is longer than 5 bytes and is a plain
// substring of `text`.
[[nodiscard]] bool any_keyword_loose(std::string_view text, std::span<const std::string_view> keywords);
// The text behind `pattern`: behind the start when the text starts with it, else behind its first
// occurrence; nothing when it does not occur.
[[nodiscard]] std::optional<std::string_view> after_pattern(std::string_view text, std::string_view pattern);

// Lower-cased (full Unicode), trimmed, with `SYNONYMS` applied in order.
[[nodiscard]] std::string normalize_request(std::string_view request);
// The request lower-cased and split at `CLAUSE_SEPARATORS` and "|", each clause trimmed of white
// space and sentence marks; empty clauses dropped. A request over `MAX_REQUEST_BYTES` is one
// clause, the request as typed (made valid UTF-8).
[[nodiscard]] std::vector<std::string> split_clauses(std::string_view request);

// The word after `trim_non_alnum`, with one English suffix removed; words of 4 bytes or fewer
// stay, a word with no letter or digit gives "".
[[nodiscard]] std::string stem_word(std::string_view word);
// Stems of the runs of letters, digits and hyphens in `text`, stop words left out, in text order
// (duplicates kept).
[[nodiscard]] std::vector<std::string> request_stems(std::string_view text);
// Stems of the space-separated pieces of `keyword`, stop words left out.
[[nodiscard]] std::vector<std::string> keyword_stems(std::string_view keyword);

// The trims remove every matching character at the given end(s) and return a view into `text`.
[[nodiscard]] std::string_view trim_sentence_marks(std::string_view text) noexcept;  // "!" "." "?"
[[nodiscard]] std::string_view trim_punctuation(std::string_view text) noexcept;     // "!" "," "." "?"
[[nodiscard]] std::string_view trim_non_alnum(std::string_view text) noexcept;       // not letter/digit
[[nodiscard]] std::string_view trim_question_end(std::string_view text) noexcept;    // "?" "." at the end

}  // namespace keld
