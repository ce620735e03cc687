#include "keld/assistant/wav_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "wav_file.h"

namespace keld {
namespace {

using namespace test_wav;

constexpr float MINUTES = 240.0f;

TEST(WavReader, RefusedFilesGiveTheirMessages) {
    const Bytes one_sample{0, 0};
    Bytes eight_bit, slow, no_data, no_fmt, float64;
    put_chunk(eight_bit, "fmt ", fmt_body(1, 1, 44100, 8));
    put_chunk(eight_bit, "data", {0, 0});
    put_chunk(slow, "fmt ", fmt_body(1, 1, 7999, 16));
    put_chunk(slow, "data", one_sample);
    put_chunk(no_data, "fmt ", fmt_body(1, 1, 44100, 16));
    put_chunk(no_data, "LIST", {1, 2, 3, 4});
    put_chunk(no_fmt, "data", one_sample);
    put_chunk(float64, "fmt ", fmt_body(3, 2, 48000, 64));
    put_chunk(float64, "data", Bytes(16, 0));
    Bytes rifx = riff(no_data);
    rifx[3] = 'X';
    Bytes short_header = riff({});
    short_header.pop_back();

    struct Case {
        const char* name;
        Bytes bytes;
        std::string_view message;
    };
    const std::string not_wav =
        "That file isn't a WAV. Export your reference as a WAV (16 or 24-bit) and try again.";
    const std::array cases{
        Case{"8-bit", riff(eight_bit),
             "This WAV is 8-bit in a format ZT KELD can't read yet. Export it as 16 or 24-bit PCM WAV."},
        Case{"64-bit float", riff(float64),
             "This WAV is 64-bit in a format ZT KELD can't read yet. Export it as 16 or 24-bit PCM WAV."},
        Case{"7999 Hz", riff(slow), "That WAV's format couldn't be read."},
        Case{"data before fmt", riff(no_fmt), "That WAV's format couldn't be read."},
        Case{"no data", riff(no_data), "That WAV has no audio in it."},
        Case{"RIFX", rifx, not_wav},
        Case{"11 bytes", short_header, not_wav},
        Case{"empty", {}, not_wav},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto audio = read_wav(c.bytes, MINUTES);
        ASSERT_FALSE(audio.has_value());
        EXPECT_EQ(audio.error(), c.message);
    }
}

TEST(WavReader, SamplesOfEveryEncodingScaleToFullRange) {
    // Each file holds one stereo frame: (most negative, most positive below full scale).
    Bytes pcm16_body, pcm24_body, pcm32_body, float_body;
    Bytes d16, d24, d32, df;
    put_u16(d16, 0x8000), put_u16(d16, 0x4000);
    d24 = {0x00, 0x00, 0x80, 0x00, 0x00, 0x40};
    put_u32(d32, 0x80000000u), put_u32(d32, 0x40000000u);
    put_u32(df, std::bit_cast<std::uint32_t>(-1.0f)), put_u32(df, std::bit_cast<std::uint32_t>(0.5f));
    put_chunk(pcm16_body, "fmt ", fmt_body(1, 2, 48000, 16)), put_chunk(pcm16_body, "data", d16);
    put_chunk(pcm24_body, "fmt ", fmt_body(1, 2, 48000, 24)), put_chunk(pcm24_body, "data", d24);
    put_chunk(pcm32_body, "fmt ", fmt_body(1, 2, 48000, 32)), put_chunk(pcm32_body, "data", d32);
    // Extensible with the float sub-format.
    Bytes ext = fmt_body(0xFFFE, 2, 48000, 32);
    put_u16(ext, 22), put_u16(ext, 32), put_u32(ext, 3);
    put_u16(ext, 3), ext.resize(ext.size() + 14, 0);
    put_chunk(float_body, "fmt ", ext), put_chunk(float_body, "data", df);

    for (const auto& [name, body] : {std::pair{"16", pcm16_body}, std::pair{"24", pcm24_body},
                                     std::pair{"32", pcm32_body}, std::pair{"float", float_body}}) {
        SCOPED_TRACE(name);
        const auto audio = read_wav(riff(body), MINUTES);
        ASSERT_TRUE(audio.has_value()) << audio.error();
        EXPECT_EQ(audio->sample_rate, 48000.0f);
        ASSERT_EQ(audio->frames.size(), 1u);
        EXPECT_EQ(audio->frames[0].left, -1.0f);
        EXPECT_EQ(audio->frames[0].right, 0.5f);
    }
}

TEST(WavReader, ChunksAreWalkedWithPadsAndCutAtTheEnd) {
    const Bytes three_frames{0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F};  // 0.5, -0.5, ~1

    // An odd-sized chunk before "data": its pad byte is skipped. A later "fmt " wins.
    Bytes odd;
    put_chunk(odd, "fmt ", fmt_body(1, 2, 8000, 16));
    put_chunk(odd, "junk", {1, 2, 3});
    put_chunk(odd, "fmt ", fmt_body(1, 1, 22050, 16));
    put_chunk(odd, "data", three_frames);
    const auto padded = read_wav(riff(odd), MINUTES);
    ASSERT_TRUE(padded.has_value()) << padded.error();
    EXPECT_EQ(padded->sample_rate, 22050.0f);
    ASSERT_EQ(padded->frames.size(), 3u);
    EXPECT_EQ(padded->frames[1].left, -0.5f);
    EXPECT_EQ(padded->frames[1].right, -0.5f);  // mono on both sides

    // A data size far past the end (0xFFFFFFFF, odd: its pad would wrap 32-bit sums) is cut at
    // the end; a trailing half frame is dropped.
    Bytes huge;
    put_chunk(huge, "fmt ", fmt_body(1, 1, 8000, 16));
    put_id(huge, "data");
    put_u32(huge, 0xFFFFFFFF);
    huge.insert(huge.end(), {0x00, 0x40, 0x00, 0xC0, 0x11});
    const auto cut = read_wav(riff(huge), MINUTES);
    ASSERT_TRUE(cut.has_value()) << cut.error();
    EXPECT_EQ(cut->frames.size(), 2u);

    // A chunk before "data" whose size runs past the end ends the walk: no audio.
    Bytes overrun;
    put_chunk(overrun, "fmt ", fmt_body(1, 1, 8000, 16));
    put_chunk(overrun, "LIST", {0, 0}, 0xFFFFFFFE);
    put_chunk(overrun, "data", three_frames);
    EXPECT_EQ(read_wav(riff(overrun), MINUTES).error(), "That WAV has no audio in it.");

    // Three channels give their first two; the time limit counts whole frames.
    Bytes wide;
    put_chunk(wide, "fmt ", fmt_body(1, 3, 8000, 16));
    Bytes frames;
    for (int i = 0; i < 8000 * 3; ++i) put_u16(frames, static_cast<std::uint32_t>(i % 3) * 0x2000);
    put_chunk(wide, "data", frames);
    const auto limited = read_wav(riff(wide), 0.5f);
    ASSERT_TRUE(limited.has_value()) << limited.error();
    EXPECT_EQ(limited->frames.size(), 4000u);
    EXPECT_EQ(limited->frames[7].left, 0.0f);
    EXPECT_EQ(limited->frames[7].right, 0.25f);
    EXPECT_TRUE(read_wav(riff(wide), std::numeric_limits<float>::quiet_NaN())->frames.empty());
}

TEST(WavReader, NonFiniteFloatsReadAsSilence) {
    Bytes body, data;
    put_u32(data, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()));
    put_u32(data, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()));
    put_chunk(body, "fmt ", fmt_body(3, 1, 48000, 32));
    put_chunk(body, "data", data);
    const auto audio = read_wav(riff(body), MINUTES);
    ASSERT_TRUE(audio.has_value());
    for (const auto& f : audio->frames) EXPECT_EQ(f.left, 0.0f);
}

}  // namespace
}  // namespace keld
