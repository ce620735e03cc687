/*
 * Lower-cases the asked name, splits it into words and drops filler, then scores every listed
 * parameter by how many remaining words its display name matches. The best scorer with a help text
 * supplies the reply; if nothing is left to search for or nothing matches, the reply repeats the
 * name as asked.
 */
#include "keld/editor/assistant/control_search.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/toolkit/help_texts.h"

namespace keld {
namespace {

// Compared whole and after lower-casing, so entries must be lower case.
constexpr std::array<std::string_view, 17> IGNORED_WORDS{"the",  "a",      "an",      "of",   "this", "that",
                                                         "knob", "button", "control", "on",   "in",   "my",
                                                         "it",   "for",    "do",      "does", "is"};

std::vector<std::string> white_space_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    while (!text.empty()) {
        const fw::Utf8Char c = fw::utf8_first(text);
        if (fw::is_white_space(c.code)) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // word.
            word.clear();
        } else {
            word.append(text.substr(0, c.bytes));
        }
        text.remove_prefix(c.bytes);
    }
    // Text that does not end in white space still holds its last word here.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// A short query word (3 bytes or fewer) must equal a name word; a longer one may begin it.
bool word_matches(std::string_view query, std::string_view name_word) {
    // "air" does not match "airy", but "comp" matches "compressor".
    return query.size() <= 3 ? query == name_word : name_word.starts_with(query);
}

}  // namespace

std::string control_search_reply(const EditorState& state, std::string_view name) {
    std::vector<std::string> query = white_space_words(fw::lower_full(name));
    std::erase_if(query, [](const std::string& w) {
        return std::ranges::find(IGNORED_WORDS, w) != IGNORED_WORDS.end();
    });
    struct Best {
        std::string name;
        std::string_view help;
        float score = 0.0f;
    };
    std::optional<Best> best;
    if (!query.empty()) {
        const auto q = static_cast<float>(query.size());
        for (const EditorParam& entry : state.param_list.entries) {
            std::string display = entry.ref.param->name();
            const std::vector<std::string> words = white_space_words(fw::lower_full(display));
            std::size_t m = 0;
            for (const std::string& w : query)
                if (std::ranges::any_of(words, [&](const std::string& n) { return word_matches(w, n); })) ++m;
            if (m == 0) continue;
            const auto help = control_help_text(state, display);
            if (!help) continue;
            const auto mf = static_cast<float>(m);
            // Full coverage of the query counts most, then coverage of the name, then brevity. For
            // "reverb", "Reverb" scores 1 + 0.5 - 0.006 = 1.494 and "Reverb Size" 1 + 0.25 - 0.011
            // = 1.239. A match implies at least one name word, so the division is sound.
            const float score = mf / q + 0.5f * mf / static_cast<float>(words.size()) -
                                0.001f * static_cast<float>(display.size());
            // On equal scores the earlier list entry stays.
            if (!best || score > best->score) best = Best{std::move(display), *help, score};
        }
    }
    if (best) return fmt::format("{}: {}", best->name, best->help);
    return fmt::format(
        "I couldn't find a control called \"{}\". Hover any knob or button and its explanation "
        "shows up in the small Keld Assist box.",
        name);
}

}  // namespace keld
