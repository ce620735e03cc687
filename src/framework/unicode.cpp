#include "framework/unicode.h"

#include <algorithm>

#include "framework/unicode_tables.h"
#include "platform/text.h"

namespace fw {
namespace {

constexpr char32_t CAPITAL_SIGMA = U'\u03A3';
constexpr char32_t SMALL_SIGMA = U'\u03C3';
constexpr char32_t FINAL_SIGMA = U'\u03C2';

bool in_ranges(std::span<const unicode_tables::CodeRange> ranges, char32_t code) noexcept {
    const auto after = std::ranges::upper_bound(ranges, code, {}, &unicode_tables::CodeRange::first);
    return after != ranges.begin() && code <= std::prev(after)->last;
}

bool is_case_ignorable(char32_t code) noexcept {
    // ASCII's case-ignorable characters: apostrophe, full stop, colon, circumflex, grave accent.
    if (code < 0x80) return code == '\'' || code == '.' || code == ':' || code == '^' || code == '`';
    return in_ranges(unicode_tables::case_ignorable, code);
}

bool is_cased(char32_t code) noexcept {
    if (code < 0x80) return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    return in_ranges(unicode_tables::cased, code);
}

// Whether the first cased-or-other character met walking from `text` (skipping case-ignorable
// ones, forwards or backwards) is cased: the two halves of the final-sigma rule.
bool cased_after(std::string_view text) noexcept {
    while (!text.empty()) {
        const Utf8Char c = utf8_first(text);
        if (!is_case_ignorable(c.code)) return is_cased(c.code);
        text.remove_prefix(c.bytes);
    }
    return false;
}

bool cased_before(std::string_view text) noexcept {
    while (!text.empty()) {
        const Utf8Char c = utf8_last(text);
        if (!is_case_ignorable(c.code)) return is_cased(c.code);
        text.remove_suffix(c.bytes);
    }
    return false;
}

char32_t decode_valid(std::string_view seq) noexcept {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(seq[i]));
    };
    switch (seq.size()) {
        case 1:
            return byte(0);
        case 2:
            return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3:
            return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

}  // namespace

Utf8Char utf8_first(std::string_view text) noexcept {
    if (text.empty()) return {};
    const std::size_t length = platform::utf8_sequence_length(text);
    if (length == 0) return {REPLACEMENT_CHARACTER, 1};
    return {decode_valid(text.substr(0, length)), length};
}

Utf8Char utf8_last(std::string_view text) noexcept {
    if (text.empty()) return {};
    // A valid sequence is at most four bytes: try each start that could end exactly here.
    for (std::size_t k = 1; k <= 4 && k <= text.size(); ++k) {
        const std::string_view tail = text.substr(text.size() - k);
        if (platform::utf8_sequence_length(tail) == k) return {decode_valid(tail), k};
        if ((static_cast<unsigned char>(tail[0]) & 0xC0) != 0x80) break;  // a lead byte that fails
    }
    return {REPLACEMENT_CHARACTER, 1};
}

void utf8_append(std::string& out, char32_t code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = REPLACEMENT_CHARACTER;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string utf8_valid(std::string_view text) {
    if (platform::is_valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    while (!text.empty()) {
        const std::size_t length = platform::utf8_sequence_length(text);
        if (length == 0) {
            utf8_append(out, REPLACEMENT_CHARACTER);
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

namespace {

// The character's mapping from `table`, or its own bytes when it has none.
void append_mapped(std::string& out, std::span<const unicode_tables::CaseMapping> table, Utf8Char c,
                   std::string_view bytes) {
    const auto found = std::ranges::lower_bound(table, c.code, {}, &unicode_tables::CaseMapping::code);
    if (found == table.end() || found->code != c.code) {
        out.append(bytes);
        return;
    }
    for (const char32_t m : found->mapped)
        if (m != 0) utf8_append(out, m);
}

}  // namespace

std::string lower_full(std::string_view text) {
    const std::string valid = utf8_valid(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const Utf8Char c = utf8_first(std::string_view(valid).substr(at));
        if (c.code < 0x80) {
            out += static_cast<char>(c.code >= 'A' && c.code <= 'Z' ? c.code + ('a' - 'A') : c.code);
        } else if (c.code == CAPITAL_SIGMA) {
            // A capital sigma that ends a word becomes the final form.
            const std::string_view before = std::string_view(valid).substr(0, at);
            const std::string_view after = std::string_view(valid).substr(at + c.bytes);
            utf8_append(out, cased_before(before) && !cased_after(after) ? FINAL_SIGMA : SMALL_SIGMA);
        } else {
            append_mapped(out, unicode_tables::lower, c, std::string_view(valid).substr(at, c.bytes));
        }
        at += c.bytes;
    }
    return out;
}

std::string upper_full(std::string_view text) {
    const std::string valid = utf8_valid(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const Utf8Char c = utf8_first(std::string_view(valid).substr(at));
        if (c.code < 0x80)
            out += static_cast<char>(c.code >= 'a' && c.code <= 'z' ? c.code - ('a' - 'A') : c.code);
        else
            append_mapped(out, unicode_tables::upper, c, std::string_view(valid).substr(at, c.bytes));
        at += c.bytes;
    }
    return out;
}

bool is_letter_or_digit(char32_t code) noexcept {
    if (code < 0x80)
        return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
    return in_ranges(unicode_tables::letter_or_digit, code);
}

bool is_white_space(char32_t code) noexcept {
    if (code < 0x80) return code == ' ' || (code >= 0x09 && code <= 0x0D);
    return in_ranges(unicode_tables::white_space, code);
}

std::string_view trim_white_space(std::string_view text) noexcept {
    while (!text.empty()) {
        const Utf8Char c = utf8_first(text);
        if (!is_white_space(c.code)) break;
        text.remove_prefix(c.bytes);
    }
    while (!text.empty()) {
        const Utf8Char c = utf8_last(text);
        if (!is_white_space(c.code)) break;
        text.remove_suffix(c.bytes);
    }
    return text;
}

}  // namespace fw
