#pragma once
// WAV files built in memory for the reader and reference tests.

#include <cstdint>
#include <string_view>
#include <vector>

namespace keld::test_wav {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(Bytes& b, std::uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}
inline void put_id(Bytes& b, std::string_view id) {
    b.insert(b.end(), id.begin(), id.end());
}

// A chunk: id, size (the body's length unless given), body, a pad byte after an odd body.
inline void put_chunk(Bytes& b, std::string_view id, const Bytes& body, std::int64_t size = -1) {
    put_id(b, id);
    put_u32(b, size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) b.push_back(0);
}

inline Bytes fmt_body(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes f;
    put_u16(f, format);
    put_u16(f, channels);
    put_u32(f, rate);
    put_u32(f, rate * channels * bits / 8);
    put_u16(f, static_cast<std::uint16_t>(channels * bits / 8));
    put_u16(f, bits);
    return f;
}

// "RIFF" size "WAVE" then the chunks in `body`.
inline Bytes riff(const Bytes& body) {
    Bytes b;
    put_id(b, "RIFF");
    put_u32(b, static_cast<std::uint32_t>(body.size() + 4));
    put_id(b, "WAVE");
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A 16-bit PCM file of `samples` (interleaved by `channels`).
inline Bytes pcm16(const std::vector<float>& samples, std::uint32_t rate, std::uint16_t channels = 1) {
    Bytes data;
    for (const float s : samples) {
        const float c = s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s;
        put_u16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
    }
    Bytes body;
    put_chunk(body, "fmt ", fmt_body(1, channels, rate, 16));
    put_chunk(body, "data", data);
    return riff(body);
}

}  // namespace keld::test_wav
