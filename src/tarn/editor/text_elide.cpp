#include "tarn/editor/text_elide.h"

#include <cfloat>

#include <imgui.h>

namespace tarn {

namespace {

constexpr std::string_view ELLIPSIS = "\u2026";

float width_of(ImFont& font, float size, std::string_view text) {
    if (text.empty()) return 0.0f;
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

bool continues_character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string elide_at_word(ImFont* font, float size, std::string_view text, float width) {
    if (font == nullptr) font = ImGui::GetFont();
    if (width_of(*font, size, text) <= width) return std::string(text);
    const float room = width - width_of(*font, size, ELLIPSIS);
    const auto shortened = [&](std::string_view start) { return std::string(start) + std::string(ELLIPSIS); };
    // The longest start that ends before a space (spaces before the "…" dropped).
    std::size_t best = 0;
    for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
        std::size_t end = at;
        while (end > 0 && text[end - 1] == ' ') --end;
        if (end == 0) continue;
        if (width_of(*font, size, text.substr(0, end)) > room) break;
        best = end;
    }
    if (best > 0) return shortened(text.substr(0, best));
    // Not even the first word: whole characters.
    std::size_t fits = 0;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        if (end < text.size() && continues_character(text[end])) continue;
        if (width_of(*font, size, text.substr(0, end)) > room) break;
        fits = end;
    }
    return shortened(text.substr(0, fits));
}

}  // namespace tarn
