#pragma once
// WAV files through libsndfile: reads 16- and 24-bit PCM and 32-bit float (plain or
// WAVE_FORMAT_EXTENSIBLE), writes 32-bit float. Malformed files, cut ones included, are
// refused with a message naming the file and what was wrong.

#include <expected>
#include <filesystem>
#include <string>

#include "host/audio.h"

namespace testhost {

std::expected<Audio, std::string> wav_read(const std::filesystem::path& file);

// Writes atomically: a temporary file beside the target, renamed over it. The folder must exist.
std::expected<void, std::string> wav_write(const std::filesystem::path& file, const Audio& audio);

}  // namespace testhost
