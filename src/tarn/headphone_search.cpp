#include "tarn/headphone_search.h"

#include <algorithm>
#include <cstdint>

namespace tarn {

namespace {

// One code point of UTF-8 text from `pos`, advancing it; nothing for an invalid sequence (one
// byte skipped).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) noexcept {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    std::size_t extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + extra > text.size()) return std::nullopt;
    for (std::size_t k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = cp << 6 | (b & 0x3F);
    }
    pos += extra;
    return cp;
}

// The Unicode White_Space property.
bool is_unicode_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Full lower-casing followed by normalize_token, in one pass: only code points whose lower case
// holds an ASCII letter or digit survive. Besides ASCII those are KELVIN SIGN (to "k") and
// LATIN CAPITAL LETTER I WITH DOT ABOVE (to "i" and a combining dot, which is dropped).
void append_lower_normalized(std::string& out, char32_t c) {
    if (c < 0x80) {
        const char a = static_cast<char>(c);
        if (a >= 'A' && a <= 'Z')
            out += static_cast<char>(a - 'A' + 'a');
        else if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9'))
            out += a;
    } else if (c == 0x212A) {
        out += 'k';
    } else if (c == 0x0130) {
        out += 'i';
    }
}

std::string lower_normalized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        if (const auto c = next_code_point(text, pos)) append_lower_normalized(out, *c);
    return out;
}

}  // namespace

std::string normalize_token(std::string_view text) {
    std::string out;
    for (const char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    return out;
}

std::vector<std::string> query_tokens(std::string_view query) {
    std::vector<std::string> tokens;
    std::string piece;
    const auto flush = [&] {
        if (!piece.empty()) tokens.push_back(std::move(piece));
        piece.clear();
    };
    for (std::size_t pos = 0; pos < query.size();) {
        const auto c = next_code_point(query, pos);
        if (!c) continue;
        if (is_unicode_space(*c))
            flush();
        else
            append_lower_normalized(piece, *c);
    }
    flush();
    return tokens;
}

std::optional<SearchHit> match_model(std::span<const std::string> tokens, std::string_view joined,
                                     std::size_t row_index, const HeadphoneModel& row) {
    const std::string model_n = lower_normalized(row.model);
    const std::string full = lower_normalized(row.brand) + model_n;
    for (const std::string& t : tokens)
        if (full.find(t) == std::string::npos) return std::nullopt;
    std::size_t rank = 2;
    if (model_n == joined || full == joined)
        rank = 0;
    else if (model_n.starts_with(joined) || full.starts_with(joined))
        rank = 1;
    return SearchHit{rank, row_index};
}

std::vector<std::size_t> search_headphones(std::string_view query, std::size_t limit) {
    const std::vector<std::string> tokens = query_tokens(query);
    if (tokens.empty()) return {};
    std::string joined;
    for (const std::string& t : tokens) joined += t;
    std::vector<SearchHit> hits;
    for (std::size_t i = 0; i < HEADPHONE_MODELS.size(); ++i)
        if (auto hit = match_model(tokens, joined, i, HEADPHONE_MODELS[i])) hits.push_back(*hit);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit& a, const SearchHit& b) { return a.rank < b.rank; });
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < hits.size() && i < limit; ++i) rows.push_back(hits[i].row);
    return rows;
}

}  // namespace tarn
