#pragma once
// Rewrites of the user's files that several plug-in instances (in one host or in several) may
// write at once. Each rewrite holds an advisory lock on "<file>.lock" beside the file, reads the
// file again under it, applies the caller's change to what it read and replaces the file
// atomically, so no instance writes over another's work. A file that does not read is kept
// aside under a name of its own before it is replaced, so no earlier copy is lost either.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Larger user files are not read.
inline constexpr std::size_t SHARED_FILE_MAX_BYTES = 64u << 20;
// What a rewrite does with a file too large to read: leave it (and write nothing), or keep it
// aside like any other file that does not read.
enum class Oversized { keep, set_aside };
// Set-aside copies kept per file: "<file>.bad", "<file>.bad.1" ... "<file>.bad.4".
inline constexpr int ASIDE_COPIES = 5;

// What a rewrite did besides writing: the path the unreadable old file was kept under, if any.
struct SharedFileWrite {
    std::optional<std::filesystem::path> kept_as;
};

// The caller's change: from the file's current text (none when there is no file, or after an
// unreadable one was set aside) to the new text; none when the current text is not the file's
// form, which sets the file aside and asks again with none.
using SharedFileChange = std::function<std::optional<std::string>(std::optional<std::string_view> current)>;

// Creates the folder, takes the lock (waiting for another writer to finish), reads, changes and
// writes. A file above SHARED_FILE_MAX_BYTES is kept aside or, with Oversized::keep, left as it is
// with the error "<name> is larger than 64 MB: not changed". Other errors name the file and the
// cause; on any error the file is unchanged. [any thread but the audio thread; blocks while
// another instance writes the file]
std::expected<SharedFileWrite, std::string> rewrite_shared_file(const std::filesystem::path& file,
                                                                const SharedFileChange& change,
                                                                Oversized oversized = Oversized::set_aside);

// The name the next set-aside copy of `file` takes: the first free one of the ASIDE_COPIES names,
// else the oldest of them (by modification time), which it replaces. [any thread but the audio thread]
std::filesystem::path aside_path(const std::filesystem::path& file);

}  // namespace platform
