// The test host's WAV reader and writer: what it reads must be what was written, and what is
// malformed must be refused with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/wav_file.h"
#include "support/temp_folder.h"

namespace {

using namespace testhost;

// Each test writes in a folder of its own, removed when it ends: two runs at once never share a
// file, and nothing is left behind.
class WavFile : public ::testing::Test {
  protected:
    std::filesystem::path temp_file(const std::string& name) const { return folder_.path() / name; }

  private:
    test::TempFolder folder_{"zt_wav_file"};
};

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a caller reads it back.
void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The low byte goes first, as RIFF needs, and bits above the sixteenth are dropped: 0xAC44 becomes
// 0x44, 0xAC.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so 44100 (0x0000AC44) becomes 44 AC 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Exactly four characters are copied and no terminator, so a shorter name must be padded, as "fmt
// " is with its space.
void tag(std::vector<std::uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A WAV file by hand: fmt fields as given, then the data bytes.
std::vector<std::uint8_t> wav(std::uint16_t format, std::uint16_t channels, std::uint16_t bits,
                              const std::vector<std::uint8_t>& data, std::uint32_t data_size_field) {
    std::vector<std::uint8_t> b;
    tag(b, "RIFF");
    put32(b, static_cast<std::uint32_t>(36 + data.size()));
    tag(b, "WAVE");
    tag(b, "fmt ");
    // The size of the fmt body: the six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put32(b, 16);
    put16(b, format);
    put16(b, channels);
    put32(b, 44100);
    // Bytes per second, then bytes per frame: mono 16-bit gives 88200 and 2.
    put32(b, 44100u * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    tag(b, "LIST");  // a chunk the reader must skip
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size: padded to even
    tag(b, "data");
    // The caller gives this size apart from the data, so a test can claim 400 bytes and supply
    // four.
    put32(b, data_size_field);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST_F(WavFile, FloatRoundTripIsExact) {
    // 3.0 and -3.0 lie beyond full scale and 1e-30 is far below one 24-bit step, so a writer that
    // clamps or stores integers fails the exact comparison.
    Audio a{48000, {{0.0f, 0.5f, -1.0f, 1e-30f, 3.0f}, {1.0f, -0.25f, 0.125f, 0.0f, -3.0f}}};
    const auto file = temp_file("round_trip.wav");
    ASSERT_TRUE(wav_write(file, a));
    const auto b = wav_read(file);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(b->rate, 48000);
    EXPECT_EQ(b->channels, a.channels);
}

TEST_F(WavFile, ReadsPcmScaledToFullScale) {
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::vector<std::uint8_t> data;
        std::vector<float> want;
    };
    // Samples are signed and low byte first: 00 80 is -32768, which gives -1.0, and 00 40 is
    // 16384, which gives 0.5. The divisor is 32768 (8388608 for 24 bits), so the largest positive
    // sample stays just under 1.0.
    const std::vector<Case> cases{
        {"16-bit",
         16,
         {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0xFF, 0xFF},
         {-1.0f, 32767 / 32768.0f, 0.5f, -1 / 32768.0f}},
        {"24-bit",
         24,
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF},
         {-1.0f, 8388607 / 8388608.0f, -1 / 8388608.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = temp_file("pcm.wav");
        write_bytes(file, wav(1, 1, c.bits, c.data, static_cast<std::uint32_t>(c.data.size())));
        const auto a = wav_read(file);
        ASSERT_TRUE(a) << a.error();
        ASSERT_EQ(a->channels.size(), 1u);
        // Exact equality holds because a float represents each 16- and 24-bit integer, and
        // dividing by a power of two does not round.
        EXPECT_EQ(a->channels[0], c.want);
        EXPECT_EQ(a->rate, 44100);
    }
}

TEST_F(WavFile, RefusesMalformedFilesWithAReason) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;  // part of the message
    };
    const std::vector<std::uint8_t> four{0, 0, 0, 0};
    auto no_wave = wav(1, 1, 16, four, 4);
    // Bytes 0 to 3 are "RIFF" and 4 to 7 the size, so byte 8 is the W of "WAVE".
    no_wave[8] = 'X';
    // Each case should break one thing and leave the rest well formed, so that the expected reason
    // is the one reported. In the last, a frame is two channels of two bytes, so six bytes are one
    // and a half frames.
    const std::vector<Case> cases{
        {"empty", {}, "not a RIFF/WAVE"},
        {"not WAVE", no_wave, "not a RIFF/WAVE"},
        {"data overruns the file", wav(1, 1, 16, four, 400), "claims 400 bytes"},
        {"8-bit PCM", wav(1, 1, 8, four, 4), "expected 16- or 24-bit PCM or 32-bit float"},
        {"64-bit float", wav(3, 1, 64, std::vector<std::uint8_t>(8), 8), "expected 16- or 24-bit PCM"},
        {"no channels", wav(1, 0, 16, four, 4), "not a RIFF/WAVE"},
        {"part of a frame", wav(1, 2, 16, {0, 0, 0, 0, 0, 0}, 6), "not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = temp_file("bad.wav");
        // The cases share one name: opening the file for writing empties it, so nothing of the
        // case before remains.
        write_bytes(file, c.bytes);
        const auto a = wav_read(file);
        ASSERT_FALSE(a);
        EXPECT_NE(a.error().find(c.reason), std::string::npos) << a.error();
        EXPECT_NE(a.error().find(file.string()), std::string::npos) << "the message must name the file";
    }
    EXPECT_FALSE(wav_read(temp_file("does_not_exist.wav")));
}

}  // namespace
