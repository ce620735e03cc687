/*
 * Finds mics by comparing normalised text. A query is split at white space into normalised tokens,
 * which are also kept joined, and ranked against every table row; search_mics sorts the matches
 * and mic_search_rank answers for one row through the same ranking. The normalised table is built
 * on first use and shared by later searches.
 */
#include "keld/assistant/mic_search.h"

#include <algorithm>
#include <array>

#include "framework/unicode.h"
#include "keld/records/mic_models.h"

namespace keld {

namespace {

// The folded form of one lower-case character; nothing when it is dropped.
std::optional<char> fold(char32_t c) noexcept {
    // Expects lower-case input: a capital letter would be dropped, which is why normalize_mic_text
    // lowers the text before folding.
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return static_cast<char>(c);
    switch (c) {
        case U'\u00E8':  // è
        case U'\u00E9':  // é
        case U'\u00EB':  // ë
            return 'e';
        case U'\u00F3':  // ó
        case U'\u00F6':  // ö
        case U'\u00F8':  // ø
            return 'o';
        case U'\u00FC':  // ü
            return 'u';
        default:
            return std::nullopt;
    }
}

// The table's names normalised once: they never change, and every search walks all of them.
struct NormalisedRow {
    std::string model, full;
};

const std::array<NormalisedRow, MIC_MODEL_COUNT>& normalised_rows() {
    // A function-local static, so the table is built once even if several threads make the first
    // search together.
    static const auto rows = [] {
        std::array<NormalisedRow, MIC_MODEL_COUNT> out;
        const auto table = mic_models();
        for (std::size_t i = 0; i < table.size(); ++i) {
            out[i].model = normalize_mic_text(table[i].model);
            // Brand and model are run together without a gap, so "shuresm58" typed as one word
            // still matches.
            out[i].full = normalize_mic_text(table[i].brand) + out[i].model;
        }
        return out;
    }();
    return rows;
}

struct Query {
    std::vector<std::string> tokens;
    std::string joined;
};

// Tokens that normalise to nothing are dropped: "sm - 58" gives the tokens "sm" and "58" and the
// joined text "sm58".
Query query_tokens(std::string_view text) {
    Query q;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        if (end > start) {
            std::string token = normalize_mic_text(text.substr(start, end - start));
            if (!token.empty()) {
                q.joined += token;
                q.tokens.push_back(std::move(token));
            }
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        const fw::Utf8Char c = fw::utf8_first(text.substr(i));
        if (fw::is_white_space(c.code)) {
            take(i);
            start = i + c.bytes;
        }
        i += c.bytes;
    }
    // The last token has no blank after it, so it is taken here.
    take(text.size());
    return q;
}

bool contains(std::string_view text, std::string_view part) noexcept {
    return text.find(part) != std::string_view::npos;
}

// The query must have a token, because an empty one would match every row; both callers check
// that. For Shure SM58, "sm58" ranks 0, "sm5" ranks 1, "m58" ranks 2 and "58 shure" ranks 3, since
// tokens may come in any order and "shure" isn't in the model.
std::optional<int> rank_of(const Query& q, const NormalisedRow& row) noexcept {
    const auto in = [](std::string_view text) {
        return [text](const std::string& token) { return contains(text, token); };
    };
    if (!std::ranges::all_of(q.tokens, in(row.full)) && !contains(row.full, q.joined)) return std::nullopt;
    if (row.model == q.joined || row.full == q.joined) return 0;
    if (row.model.starts_with(q.joined) || row.full.starts_with(q.joined)) return 1;
    if (std::ranges::all_of(q.tokens, in(row.model))) return 2;
    return 3;
}

}  // namespace

std::string normalize_mic_text(std::string_view text) {
    const std::string lower = fw::lower_full(text);
    std::string out;
    // A character yields at most one byte, so the result never outgrows the lowered text.
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        const fw::Utf8Char c = fw::utf8_first(std::string_view(lower).substr(i));
        if (const auto kept = fold(c.code)) out.push_back(*kept);
        i += c.bytes;
    }
    return out;
}

std::vector<std::size_t> search_mics(std::string_view query, std::optional<std::size_t> limit) {
    const Query q = query_tokens(query);
    if (q.tokens.empty()) return {};
    const auto& rows = normalised_rows();
    std::vector<std::pair<int, std::size_t>> hits;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const auto rank = rank_of(q, rows[i])) hits.emplace_back(*rank, i);
    // Sorting by rank alone with a stable sort is what keeps equal ranks in table order.
    std::ranges::stable_sort(hits, {}, &std::pair<int, std::size_t>::first);
    const std::size_t n = std::min(hits.size(), limit.value_or(hits.size()));
    std::vector<std::size_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = hits[i].second;
    return out;
}

std::optional<int> mic_search_rank(std::string_view query, std::size_t index) {
    const Query q = query_tokens(query);
    if (q.tokens.empty() || index >= MIC_MODEL_COUNT) return std::nullopt;
    return rank_of(q, normalised_rows()[index]);
}

}  // namespace keld
