#include "host/wav_file.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace testhost {
namespace {

static_assert(std::endian::native == std::endian::little, "WAV fields are read in place as little endian");

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr std::uint32_t MAX_CHANNELS = 64;
constexpr std::size_t FMT_SIZE = 16;             // the fields every fmt chunk has
constexpr std::size_t EXTENSIBLE_FMT_SIZE = 40;  // plus cbSize, valid bits, mask, sub-format GUID

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
bool tag_is(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

struct Format {
    std::uint16_t code = 0;  // FORMAT_PCM or FORMAT_FLOAT
    std::uint32_t channels = 0, rate = 0, bits = 0, block_align = 0;
};

std::expected<Format, std::string> parse_fmt(std::span<const std::uint8_t> chunk, const std::string& name) {
    if (chunk.size() < FMT_SIZE)
        return std::unexpected(
            fmt::format("{}: fmt chunk has {} bytes, expected at least {}", name, chunk.size(), FMT_SIZE));
    Format f{u16(chunk, 0), u16(chunk, 2), u32(chunk, 4), u16(chunk, 14), u16(chunk, 12)};
    if (f.code == FORMAT_EXTENSIBLE) {
        if (chunk.size() < EXTENSIBLE_FMT_SIZE)
            return std::unexpected(fmt::format("{}: extensible fmt chunk has {} bytes, expected {}", name,
                                               chunk.size(), EXTENSIBLE_FMT_SIZE));
        f.code = u16(chunk, 24);  // first two bytes of the sub-format GUID
    }
    if (f.channels == 0 || f.channels > MAX_CHANNELS)
        return std::unexpected(
            fmt::format("{}: {} channels, expected 1 to {}", name, f.channels, MAX_CHANNELS));
    if (f.rate == 0) return std::unexpected(fmt::format("{}: sample rate 0", name));
    const bool pcm = f.code == FORMAT_PCM && (f.bits == 16 || f.bits == 24);
    const bool flt = f.code == FORMAT_FLOAT && f.bits == 32;
    if (!pcm && !flt)
        return std::unexpected(fmt::format(
            "{}: format {} with {} bits, expected 16- or 24-bit PCM or 32-bit float", name, f.code, f.bits));
    if (f.block_align != f.channels * (f.bits / 8))
        return std::unexpected(fmt::format("{}: block align {}, expected {} for {} channels of {} bits", name,
                                           f.block_align, f.channels * (f.bits / 8), f.channels, f.bits));
    return f;
}

float sample_at(std::span<const std::uint8_t> data, std::size_t at, const Format& f) {
    if (f.code == FORMAT_FLOAT) return std::bit_cast<float>(u32(data, at));
    if (f.bits == 16) return static_cast<float>(static_cast<std::int16_t>(u16(data, at))) / 32768.0f;
    // 24-bit: sign-extend through the top of an int32
    const auto raw = static_cast<std::int32_t>((static_cast<std::uint32_t>(data[at]) << 8) |
                                               (static_cast<std::uint32_t>(data[at + 1]) << 16) |
                                               (static_cast<std::uint32_t>(data[at + 2]) << 24));
    return static_cast<float>(raw >> 8) / 8388608.0f;
}

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::expected<Audio, std::string> wav_read(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("{}: cannot open for reading", name));
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::span<const std::uint8_t> b{bytes};
    if (b.size() < 12 || !tag_is(b, 0, "RIFF") || !tag_is(b, 8, "WAVE"))
        return std::unexpected(fmt::format("{}: not a RIFF/WAVE file", name));

    std::optional<Format> format;
    std::span<const std::uint8_t> data;
    bool have_data = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32(b, at + 4);
        if (size > b.size() - at - 8)
            return std::unexpected(fmt::format("{}: chunk at byte {} claims {} bytes, only {} remain", name,
                                               at, size, b.size() - at - 8));
        const auto chunk = b.subspan(at + 8, size);
        if (tag_is(b, at, "fmt ")) {
            auto f = parse_fmt(chunk, name);
            if (!f) return std::unexpected(f.error());
            format = *f;
        } else if (tag_is(b, at, "data")) {
            data = chunk;
            have_data = true;
        }
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!format) return std::unexpected(fmt::format("{}: no fmt chunk", name));
    if (!have_data) return std::unexpected(fmt::format("{}: no data chunk", name));
    if (data.size() % format->block_align != 0)
        return std::unexpected(
            fmt::format("{}: data chunk of {} bytes is not a whole number of {}-byte frames", name,
                        data.size(), format->block_align));

    const std::size_t frames = data.size() / format->block_align;
    const std::size_t width = format->bits / 8;
    Audio audio = audio_silence(format->rate, format->channels, frames);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < format->channels; ++c)
            audio.channels[c][i] = sample_at(data, i * format->block_align + c * width, *format);
    return audio;
}

std::expected<void, std::string> wav_write(const std::filesystem::path& file, const Audio& audio) {
    const std::string name = file.string();
    const auto channels = static_cast<std::uint32_t>(audio.channels.size());
    if (channels == 0 || channels > MAX_CHANNELS)
        return std::unexpected(fmt::format("{}: cannot write {} channels", name, channels));
    const std::uint64_t data_bytes = std::uint64_t{audio.frames()} * channels * sizeof(float);
    if (data_bytes > UINT32_MAX - 64)
        return std::unexpected(fmt::format("{}: too long for a WAV file", name));

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(data_bytes) + 44);
    put_tag(out, "RIFF");
    put_u32(out, static_cast<std::uint32_t>(36 + data_bytes));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, FMT_SIZE);
    put_u16(out, FORMAT_FLOAT);
    put_u16(out, channels);
    put_u32(out, static_cast<std::uint32_t>(audio.rate));
    put_u32(out, static_cast<std::uint32_t>(audio.rate) * channels * sizeof(float));
    put_u16(out, channels * sizeof(float));
    put_u16(out, 32);
    put_tag(out, "data");
    put_u32(out, static_cast<std::uint32_t>(data_bytes));
    for (std::size_t i = 0; i < audio.frames(); ++i)
        for (const auto& ch : audio.channels) put_u32(out, std::bit_cast<std::uint32_t>(ch[i]));

    auto tmp = file;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        o.close();
        if (!o) return std::unexpected(fmt::format("{}: cannot write", tmp.string()));
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return std::unexpected(fmt::format("{}: cannot rename into place", name));
    }
    return {};
}

}  // namespace testhost
