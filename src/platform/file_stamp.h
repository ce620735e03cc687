#pragma once
// What tells one version of a file from the next without reading it: its identity, size and
// change times. A file replaced by a rename, or written in place, gets another stamp, except for
// a write in place within the file system's clock step (some milliseconds) of the last change:
// a stamp taken that soon after a change is not `settled`, and a caller keeping what it read
// should read the file again next time.

#include <cstdint>
#include <filesystem>

namespace platform {

struct FileStamp {
    bool exists = false;  // false also when the file could not be looked at
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool settled = true;  // the last change lies far enough in the past
    bool operator==(const FileStamp&) const = default;
};

// [any thread but the audio thread]
[[nodiscard]] FileStamp file_stamp(const std::filesystem::path& path);

}  // namespace platform
