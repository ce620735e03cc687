#include "platform/env.h"

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0, min = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> env_var(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text{value};
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::filesystem::path join(std::filesystem::path base, std::initializer_list<std::string_view> parts) {
    // Plain concatenation rather than operator/: an absolute part must not replace the base.
    std::string joined = base.native();
    for (std::string_view part : parts) {
        if (!joined.empty() && joined.back() != std::filesystem::path::preferred_separator)
            joined += std::filesystem::path::preferred_separator;
        joined += part;
    }
    return std::filesystem::path{std::move(joined)};
}

}  // namespace platform
