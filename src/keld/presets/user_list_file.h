#pragma once
// A user file that holds one list, changed by one instance while others may change it too: the
// change is applied to the list as the file holds it now, under the file's lock
// (platform/shared_file.h), never to an editor's older copy. No Dear ImGui here.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_file.h"

namespace keld {

template <class T>
struct UserListWrite {
    std::vector<T> list;                           // as written, in file order
    std::optional<std::filesystem::path> kept_as;  // where an unreadable old file went
};

// `from_text(text)` -> std::expected<std::vector<T>, std::string>; `to_text(list)` -> the file's
// text; `change(list)` edits the list read from the file (empty when it is missing or was kept
// aside). The error names the file and the cause; the file is then unchanged. [editor-thread]
template <class T, class FromText, class ToText, class Change>
std::expected<UserListWrite<T>, std::string> rewrite_user_list(
    const std::filesystem::path& file, FromText&& from_text, ToText&& to_text, Change&& change,
    platform::Oversized oversized = platform::Oversized::set_aside) {
    std::vector<T> list;
    auto written = platform::rewrite_shared_file(
        file,
        [&](std::optional<std::string_view> text) -> std::optional<std::string> {
            list.clear();
            if (text) {
                auto read = from_text(*text);
                if (!read) return std::nullopt;
                list = *std::move(read);
            }
            change(list);
            return to_text(std::span<const T>(list));
        },
        oversized);
    if (!written) return std::unexpected(written.error());
    return UserListWrite<T>{std::move(list), written->kept_as};
}

}  // namespace keld
