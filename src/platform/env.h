#pragma once
// The process environment and path joining, the two things every user-folder rule is built from.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Value of an environment variable when it is set and its value is valid UTF-8; else nothing.
// A variable set to the empty text counts as set. [thread-safe; as long as nothing calls setenv meanwhile]
std::optional<std::string> env_var(const char* name);

// Joins path components with the platform's separator, adding one only when `base` does not already end
// in one. A part is always appended below `base`, even when it begins with a separator. [thread-safe]
std::filesystem::path join(std::filesystem::path base, std::initializer_list<std::string_view> parts);

}  // namespace platform
