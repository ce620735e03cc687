#pragma once
// Whole-file reads and writes for the user's files: a write never leaves a half-written file behind.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `path` through a temporary file in the same folder, flushed (fsync) and renamed over
// the target, so a reader sees either the old or the new file, never a torn one. Creates missing parent
// folders when `create_dirs` is true. A replaced file keeps its permission bits. On failure the old file
// is untouched, the temporary file is removed and the error names the path and the cause.
// [any thread but the audio thread]
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                                                   bool create_dirs = true);

// Reads a whole file; the error names the path and the cause. Refuses files above `max_bytes`.
// [any thread but the audio thread]
std::expected<std::string, std::string> read_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes = 64u << 20);

}  // namespace platform
