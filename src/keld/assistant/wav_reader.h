#pragma once
// WAV files in memory (RIFF/WAVE; 16-, 24- or 32-bit integer PCM, 32-bit float), as the reference
// vocal loader reads them. The bytes come from outside: every size is checked against the buffer
// and a chunk that runs past the end is cut there.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace keld {

namespace wav_format {
inline constexpr std::uint16_t PCM = 1;
inline constexpr std::uint16_t FLOAT = 3;
inline constexpr std::uint16_t EXTENSIBLE = 0xFFFE;
}  // namespace wav_format

struct WavFrame {
    float left = 0.0f;
    float right = 0.0f;
};

struct WavAudio {
    float sample_rate = 0.0f;
    std::vector<WavFrame> frames;  // mono as left = right; beyond two channels the first two
};

// The audio of a parsed file, still in the file's bytes.
struct WavData {
    std::uint16_t format = 0;  // wav_format::PCM or FLOAT
    std::uint16_t bits = 0;
    std::uint16_t channels = 0;
    float sample_rate = 0.0f;
    std::span<const std::uint8_t> samples;  // frame_count whole frames
    std::size_t frame_size = 0;             // bytes
    std::size_t frame_count = 0;
};

// Parses the header and finds the audio; at most `max_seconds` of it is kept. The error is the
// text shown to the user. Allocates nothing. [any thread but the audio thread]
std::expected<WavData, std::string> parse_wav(std::span<const std::uint8_t> bytes, float max_seconds);

// One sample at byte `pos` of `bytes` (its whole width must lie there): integers scaled to
// -1..1, floats as they are (a non-finite float reads as 0). [thread-safe]
float wav_sample_at(std::uint16_t format, std::uint16_t bits, std::span<const std::uint8_t> bytes,
                    std::size_t pos) noexcept;

// Frame `i` (< frame_count) of parsed audio. [thread-safe]
WavFrame wav_frame(const WavData& wav, std::size_t i) noexcept;

// `parse_wav`, then every kept frame decoded. Allocates the frames. [any thread but the audio thread]
std::expected<WavAudio, std::string> read_wav(std::span<const std::uint8_t> bytes, float max_seconds);

}  // namespace keld
