#include "platform/env.h"

#include <cstdlib>

#include "platform/text.h"

namespace platform {

std::optional<std::string> env_var(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text{value};
    if (!platform::is_valid_utf8(text)) return std::nullopt;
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
