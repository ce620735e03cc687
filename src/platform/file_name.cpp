/*
 * Replaces unsafe characters one for one in a copy, so the length never changes.
 */
#include "platform/file_name.h"

namespace platform {

std::string sanitize_file_name(std::string_view name) {
    std::string safe(name);
    for (char& c : safe)
        if (UNSAFE_FILE_NAME_CHARS.find(c) != std::string_view::npos) c = '-';
    return safe;
}

}  // namespace platform
