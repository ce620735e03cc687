#pragma once
// Names of files the user's own names become. Pure. [thread-safe]

#include <string>
#include <string_view>

namespace platform {

// The nine characters Windows refuses in file names: / \ : * ? " < > |.
inline constexpr std::string_view UNSAFE_FILE_NAME_CHARS = "/\\:*?\"<>|";
// The text with each of UNSAFE_FILE_NAME_CHARS replaced by "-", nothing else changed (an empty
// text stays empty). Allocates.
[[nodiscard]] std::string sanitize_file_name(std::string_view name);

}  // namespace platform
