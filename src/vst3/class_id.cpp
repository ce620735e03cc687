#include "vst3/class_id.h"

#include <array>

namespace vst3wrap {

namespace {

// Where each text byte (pair of digits) goes in the identifier: the 32-bit and the two 16-bit
// groups are reversed, the last 8 bytes stay in order.
constexpr std::array<std::size_t, 16> COM_ORDER{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

std::optional<std::uint8_t> hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace

std::optional<vst3::Uid> class_id_from_text(std::string_view text) noexcept {
    if (text.size() != 32) return std::nullopt;
    vst3::Uid id{};
    for (std::size_t i = 0; i < 16; ++i) {
        const auto high = hex_digit(text[2 * i]);
        const auto low = hex_digit(text[2 * i + 1]);
        if (!high || !low) return std::nullopt;
        id[COM_ORDER[i]] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return id;
}

std::string class_id_text(const vst3::Uid& id) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text(32, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t byte = id[COM_ORDER[i]];
        text[2 * i] = DIGITS[byte >> 4];
        text[2 * i + 1] = DIGITS[byte & 0x0F];
    }
    return text;
}

}  // namespace vst3wrap
