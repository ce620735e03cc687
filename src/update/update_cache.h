#pragma once
// The update check's cache record, one file per product, and its JSON form:
// {"checked_at":<seconds since 1970>,"latest":"..","note":"..","dismissed":".."}, compact, keys
// in that order. Reading needs "checked_at", "latest" and "note" ("dismissed" reads as "" when
// absent), ignores other keys, refuses a repeated key, also takes the four values as an array
// in field order, and allows only white space after the value.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace update {

struct UpdateCache {
    std::uint64_t checked_at = 0;  // last successful check, whole seconds since 1970 UTC
    std::string latest;            // newest version the server named; "" for none
    std::string note;
    std::string dismissed;  // the version whose notice the user hid; "" for none
    bool operator==(const UpdateCache&) const = default;
};

// [thread-safe]
[[nodiscard]] std::string write_update_cache(const UpdateCache& cache);
// The record, or why the text holds none. [thread-safe]
[[nodiscard]] std::expected<UpdateCache, std::string> read_update_cache(std::string_view text);

}  // namespace update
