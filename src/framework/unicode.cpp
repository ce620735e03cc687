#include "framework/unicode.h"

#include <unicode/casemap.h>
#include <unicode/uchar.h>

#include "platform/text.h"

namespace fw {
namespace {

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

std::string lower_full(std::string_view text) {
    const std::string valid = utf8_valid(text);
    if (valid.empty()) return valid;
    // Preflight for the length (lower-casing may grow a text), then map. The root locale is "":
    // no Turkish or Lithuanian special rules.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = icu::CaseMap::utf8ToLower("", 0, valid.data(), static_cast<int32_t>(valid.size()),
                                                     nullptr, 0, nullptr, status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return valid;
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0, valid.data(), static_cast<int32_t>(valid.size()), out.data(), length,
                              nullptr, status);
    if (U_FAILURE(status)) return valid;
    return out;
}

bool is_letter_or_digit(char32_t code) noexcept {
    if (code < 0x80)
        return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
    const auto c = static_cast<UChar32>(code);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_white_space(char32_t code) noexcept {
    if (code < 0x80) return code == ' ' || (code >= 0x09 && code <= 0x0D);
    return u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_WHITE_SPACE);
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
