/*
 * Finds the audio in a WAV held in memory and turns it into float stereo frames. `parse_wav` walks
 * the chunks in file order, remembers the format fields and stops at the first data chunk, so the
 * format has to come before the audio. Its result is a view into the caller's bytes, which
 * `wav_frame` decodes frame by frame through `wav_sample_at`. `read_wav` does both steps and
 * returns frames that no longer depend on those bytes.
 */
#include "keld/assistant/wav_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

namespace keld {

namespace {

constexpr std::uint64_t RIFF_HEADER = 12;
constexpr std::uint64_t CHUNK_HEADER = 8;
constexpr std::uint64_t FMT_FIELDS = 24;         // header + the fields up to bits per sample
// 8 bytes of header, 24 to reach the sub-format and 2 to read it.
constexpr std::uint64_t FMT_SUB_FORMAT = 34;     // header + the sub-format's first two bytes
constexpr std::uint64_t SUB_FORMAT_OFFSET = 24;  // in the body
constexpr std::uint32_t MIN_RATE = 8000;

constexpr std::string_view NOT_A_WAV =
    "That file isn't a WAV. Export your reference as a WAV (16 or 24-bit) and try again.";
constexpr std::string_view BAD_FORMAT = "That WAV's format couldn't be read.";
constexpr std::string_view NO_AUDIO = "That WAV has no audio in it.";

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::uint64_t pos) noexcept {
    return static_cast<std::uint16_t>(b[pos] | (b[pos + 1] << 8));
}

// Little-endian, low byte first: 44 AC 00 00 reads as 0xAC44, or 44100. Like the other byte
// helpers it checks no bounds, so the caller must know the bytes are there.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::uint64_t pos) noexcept {
    return static_cast<std::uint32_t>(b[pos]) | (static_cast<std::uint32_t>(b[pos + 1]) << 8) |
           (static_cast<std::uint32_t>(b[pos + 2]) << 16) | (static_cast<std::uint32_t>(b[pos + 3]) << 24);
}

bool id_is(std::span<const std::uint8_t> b, std::uint64_t pos, std::string_view id) noexcept {
    return std::memcmp(b.data() + pos, id.data(), 4) == 0;
}

bool readable(std::uint16_t format, std::uint16_t bits) noexcept {
    if (format == wav_format::PCM) return bits == 16 || bits == 24 || bits == 32;
    if (format == wav_format::FLOAT) return bits == 32;
    return false;
}

}  // namespace

std::expected<WavData, std::string> parse_wav(std::span<const std::uint8_t> bytes, float max_seconds) {
    const std::uint64_t size = bytes.size();
    if (size < RIFF_HEADER || !id_is(bytes, 0, "RIFF") || !id_is(bytes, 8, "WAVE"))
        return std::unexpected(std::string(NOT_A_WAV));

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    // 64-bit positions: a u32 size plus its pad byte cannot wrap.
    for (std::uint64_t pos = RIFF_HEADER; pos + CHUNK_HEADER <= size;) {
        const std::uint64_t chunk_size = u32_at(bytes, pos + 4);
        const std::uint64_t body = pos + CHUNK_HEADER;
        // Measured from the chunk's start to the end of the file, which keeps the reads below
        // inside the buffer.
        if (id_is(bytes, pos, "fmt ") && size - pos >= FMT_FIELDS) {
            format = u16_at(bytes, body);
            channels = u16_at(bytes, body + 2);
            rate = u32_at(bytes, body + 4);
            bits = u16_at(bytes, body + 14);
            // An extensible header keeps the real format in its sub-format. If the file ends
            // before that, the format stays EXTENSIBLE and `readable` refuses it.
            if (format == wav_format::EXTENSIBLE && size - pos >= FMT_SUB_FORMAT)
                format = u16_at(bytes, body + SUB_FORMAT_OFFSET);
        } else if (id_is(bytes, pos, "data")) {
            // Channels are still 0 when no format chunk was read before the audio, so that case
            // ends here too.
            if (channels == 0 || rate < MIN_RATE) return std::unexpected(std::string(BAD_FORMAT));
            const std::size_t frame_size = std::size_t{bits} / 8 * channels;
            if (!readable(format, bits) || frame_size == 0)
                return std::unexpected(
                    fmt::format("This WAV is {}-bit in a format ZT KELD can't read yet. Export it as 16 or "
                                "24-bit PCM WAV.",
                                bits));
            const std::uint64_t in_file = std::min(chunk_size, size - body);  // cut at the end of the file
            // Half a second at 44100 Hz allows 22050 frames. The comparison stays in double and
            // converts only a limit below the frame count, as casting a huge or infinite one to an
            // integer is undefined. The negated test also catches NaN, which gives no frames, as a
            // negative limit does.
            const double limit = std::floor(static_cast<double>(max_seconds) * rate);
            std::uint64_t frames = in_file / frame_size;
            if (!(limit >= 0.0))
                frames = 0;
            else if (limit < static_cast<double>(frames))
                frames = static_cast<std::uint64_t>(limit);
            WavData wav{.format = format,
                        .bits = bits,
                        .channels = channels,
                        .sample_rate = static_cast<float>(rate),
                        .frame_size = frame_size,
                        .frame_count = static_cast<std::size_t>(frames)};
            // Borrowed, not copied: the file's bytes must outlive the WavData. Leftover bytes
            // short of a whole frame are dropped.
            wav.samples = bytes.subspan(static_cast<std::size_t>(body), wav.frame_count * frame_size);
            return wav;
        }
        // Chunks start on even offsets: a 5-byte body at 20 puts the next header at 26. The header
        // alone moves `pos` on by 8, so an empty chunk cannot stall the loop.
        pos = body + chunk_size + (chunk_size & 1);
    }
    return std::unexpected(std::string(NO_AUDIO));
}

float wav_sample_at(std::uint16_t format, std::uint16_t bits, std::span<const std::uint8_t> bytes,
                    std::size_t pos) noexcept {
    if (format == wav_format::FLOAT) {
        const float v = std::bit_cast<float>(u32_at(bytes, pos));
        // Analysis sums would carry a NaN or infinity into every value of the profile.
        return std::isfinite(v) ? v : 0.0f;
    }
    switch (bits) {
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(u16_at(bytes, pos))) * 0x1p-15f;
        case 24: {
            // The three bytes in the top of an int32, shifted back down with their sign.
            const auto raw = static_cast<std::int32_t>((static_cast<std::uint32_t>(bytes[pos]) << 8) |
                                                       (static_cast<std::uint32_t>(bytes[pos + 1]) << 16) |
                                                       (static_cast<std::uint32_t>(bytes[pos + 2]) << 24));
            // Bytes 00 00 80 give -8388608 after the shift, which scales to exactly -1.
            return static_cast<float>(raw >> 8) * 0x1p-23f;
        }
        case 32:
            return static_cast<float>(static_cast<std::int32_t>(u32_at(bytes, pos))) * 0x1p-31f;
        default:
            return 0.0f;
    }
}

WavFrame wav_frame(const WavData& wav, std::size_t i) noexcept {
    const std::size_t pos = i * wav.frame_size;
    const float left = wav_sample_at(wav.format, wav.bits, wav.samples, pos);
    if (wav.channels < 2) return {left, left};
    // In 16-bit stereo, frame 3 starts at byte 12 and its right sample at 14.
    return {left, wav_sample_at(wav.format, wav.bits, wav.samples, pos + wav.bits / 8)};
}

// A data chunk without a whole frame succeeds with no frames, so callers must expect empty audio.
std::expected<WavAudio, std::string> read_wav(std::span<const std::uint8_t> bytes, float max_seconds) {
    const auto wav = parse_wav(bytes, max_seconds);
    if (!wav) return std::unexpected(wav.error());
    WavAudio audio{.sample_rate = wav->sample_rate, .frames = {}};
    audio.frames.resize(wav->frame_count);
    for (std::size_t i = 0; i < wav->frame_count; ++i) audio.frames[i] = wav_frame(*wav, i);
    return audio;
}

}  // namespace keld
