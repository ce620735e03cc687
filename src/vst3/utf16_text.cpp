#include "vst3/utf16_text.h"

#include <algorithm>
#include <cstring>

namespace vst3wrap {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one UTF-8 character at `at`, advancing it; invalid sequences yield U+FFFD.
char32_t next_utf8(std::string_view s, std::size_t& at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        return REPLACEMENT;
    }
    for (int i = 0; i < extra; ++i) {
        if (at >= s.size() || (byte(at) & 0xC0) != 0x80) return REPLACEMENT;
        c = c << 6 | (byte(at++) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return REPLACEMENT;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void copy_utf16(std::string_view text, std::span<vst3::char16> out) noexcept {
    if (out.empty()) return;
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = next_utf8(text, at);
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        if (n + units >= out.size()) break;
        if (units == 2) {
            out[n++] = static_cast<vst3::char16>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<vst3::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<vst3::char16>(c);
        }
    }
    out[n] = 0;
}

void copy_utf8(std::string_view text, std::span<char> out) noexcept {
    if (out.empty()) return;
    std::size_t n = std::min(text.size(), out.size() - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
}

std::string utf16_to_utf8(const vst3::char16* text, std::size_t max_units) {
    std::string out;
    if (text == nullptr) return out;
    for (std::size_t i = 0; i < max_units && text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < max_units && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = REPLACEMENT;
        }
        append_utf8(out, c);
    }
    return out;
}

}  // namespace vst3wrap
