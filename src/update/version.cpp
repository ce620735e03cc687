#include "update/version.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace update {

namespace {

std::uint32_t piece_number(std::string_view piece) {
    piece = platform::trim_ascii_space(piece);
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || ec != std::errc{} || end != piece.data() + piece.size()) return 0;
    return value;
}

}  // namespace

std::vector<std::uint32_t> parse_version(std::string_view text) {
    std::vector<std::uint32_t> parts;
    while (true) {
        const auto dot = text.find('.');
        parts.push_back(piece_number(text.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

bool version_is_newer(std::string_view candidate, std::string_view running) {
    // Lexicographic order of the lists: the first differing number decides, a longer list
    // wins over its own prefix.
    const auto a = parse_version(candidate);
    const auto b = parse_version(running);
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

}  // namespace update
