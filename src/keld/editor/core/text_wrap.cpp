#include "keld/editor/core/text_wrap.h"

#include <cfloat>

#include <imgui.h>

namespace keld {

namespace {

float text_width(const ImFont& font, float size, std::string_view text) {
    if (text.empty()) return 0.0f;
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// The length of the longest start of `word` no wider than `width`, whole UTF-8 characters, at
// least one character.
std::size_t fitting_prefix(const ImFont& font, float size, std::string_view word, float width) {
    std::size_t fits = 0;
    for (std::size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) continue;
        if (fits > 0 && text_width(font, size, word.substr(0, end)) > width) break;
        fits = end;
    }
    return fits;
}

void wrap_paragraph(const ImFont& font, float size, std::string_view text, float width,
                    std::vector<std::string_view>& lines) {
    const std::size_t first = lines.size();
    std::size_t begin = 0;  // the current line's start
    std::size_t end = 0;    // the end of the last word that fits on it
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        std::size_t word_end = text.find(' ', at);
        if (word_end == std::string_view::npos) word_end = text.size();
        if (end == begin) begin = at;  // a line starts at its first word
        if (text_width(font, size, text.substr(begin, word_end - begin)) <= width) {
            end = word_end;
            at = word_end;
            continue;
        }
        if (end > begin) {  // the word goes to the next line
            lines.push_back(text.substr(begin, end - begin));
            begin = end = at;
            continue;
        }
        // A word too wide on its own: what fits, then the rest on the lines below.
        const std::size_t cut = at + fitting_prefix(font, size, text.substr(at, word_end - at), width);
        lines.push_back(text.substr(at, cut - at));
        at = begin = end = cut;
    }
    if (end > begin || lines.size() == first) lines.push_back(text.substr(begin, end - begin));
}

}  // namespace

std::vector<std::string_view> wrap_at_spaces(const ImFont& font, float size, std::string_view text,
                                             float width) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t newline = text.find('\n');
        wrap_paragraph(font, size, text.substr(0, newline), width, lines);
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

}  // namespace keld
