/*
 * Moves audio between WAV files and per-channel float buffers, with libsndfile working on a byte
 * buffer in memory and the platform helpers doing the disk access. Reading loads the whole file,
 * lets libsndfile parse the header, then walks the raw chunks itself before decoding any sample.
 * Writing encodes into the buffer, closes the handle so the header is final, and only then hands
 * the bytes to disk. In both directions the buffer must outlive the libsndfile handle, which keeps
 * a pointer to it.
 */
#include "host/wav_file.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace testhost {
namespace {

constexpr std::uint32_t MAX_CHANNELS = 64;
// RIFF sizes are 32 bits.
constexpr std::size_t MAX_WAV_BYTES = std::size_t{1} << 32;

// One file in memory as libsndfile's virtual I/O sees it: reads from it, writes grow it.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // May lie past the end after a seek: a read there yields 0 bytes, and a write first fills the
    // gap with zeros.
    sf_count_t pos = 0;

    static MemoryFile& of(void* user) { return *static_cast<MemoryFile*>(user); }
    sf_count_t size() const { return static_cast<sf_count_t>(bytes.size()); }
};

// The lambdas capture nothing, so they convert to the C function pointers libsndfile expects; the
// file they work on arrives through the user pointer given to sf_open_virtual.
SF_VIRTUAL_IO memory_io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return MemoryFile::of(user).size(); };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        MemoryFile& m = MemoryFile::of(user);
        const sf_count_t base = whence == SEEK_CUR ? m.pos : whence == SEEK_END ? m.size() : 0;
        // A seek to before the start fails and leaves the position where it was.
        if (base + offset < 0) return -1;
        m.pos = base + offset;
        return m.pos;
    };
    io.read = [](void* ptr, sf_count_t count, void* user) -> sf_count_t {
        MemoryFile& m = MemoryFile::of(user);
        // With 100 bytes and the position at 96, a request for 8 gets 4. Past the end the
        // difference is negative and clamps to 0.
        const sf_count_t n = std::clamp<sf_count_t>(m.size() - m.pos, 0, count);
        if (n > 0) std::memcpy(ptr, m.bytes.data() + m.pos, static_cast<std::size_t>(n));
        m.pos += n;
        return n;
    };
    io.write = [](const void* ptr, sf_count_t count, void* user) -> sf_count_t {
        MemoryFile& m = MemoryFile::of(user);
        // An exception must not unwind through libsndfile's C frames, so a failed resize ends
        // here, before the position or any byte has changed.
        try {
            if (m.pos + count > m.size()) m.bytes.resize(static_cast<std::size_t>(m.pos + count));
        } catch (...) {
            return 0;  // out of memory: libsndfile reports a short write
        }
        std::memcpy(m.bytes.data() + m.pos, ptr, static_cast<std::size_t>(count));
        m.pos += count;
        return count;
    };
    io.tell = [](void* user) { return MemoryFile::of(user).pos; };
    return io;
}

struct SndfileClose {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileClose>;

struct SampleFormat {
    int subtype;
    std::size_t bytes;
};
// The bytes are those of one sample in one channel; wav_read multiplies them by the channel count
// to get the frame size.
constexpr std::array ACCEPTED{SampleFormat{SF_FORMAT_PCM_16, 2}, SampleFormat{SF_FORMAT_PCM_24, 3},
                              SampleFormat{SF_FORMAT_FLOAT, 4}};

// Little-endian, as RIFF stores its sizes. The caller makes sure that four bytes exist at the
// offset. Each byte is widened before its shift, since a plain int could not hold a high top byte
// shifted by 24.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// libsndfile reads whatever a damaged file still holds; the test host refuses a chunk that runs
// past the end or a data chunk that ends inside a frame, so a cut recording never passes for a
// short one.
std::expected<void, std::string> check_chunks(std::span<const std::uint8_t> b, std::size_t frame_bytes,
                                              const std::string& name) {
    // Chunks begin after the 12 bytes of "RIFF", size and "WAVE". The loop condition guarantees a
    // full 8-byte chunk header, so the subtraction below cannot wrap; fewer than 8 trailing bytes
    // are ignored.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32(b, at + 4);
        if (size > b.size() - at - 8)
            return std::unexpected(fmt::format("{}: chunk at byte {} claims {} bytes, only {} remain", name,
                                               at, size, b.size() - at - 8));
        // Stereo 24-bit has 6-byte frames, so a data chunk of 100 bytes leaves 4 over and is
        // refused.
        if (std::memcmp(b.data() + at, "data", 4) == 0 && size % frame_bytes != 0)
            return std::unexpected(
                fmt::format("{}: data chunk of {} bytes is not a whole number of {}-byte frames", name, size,
                            frame_bytes));
        // A 5-byte chunk at 12 puts the next one at 12 + 8 + 5 + 1 = 26. If the last chunk lacks
        // its pad byte, the loop simply ends.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return {};
}

}  // namespace

std::expected<Audio, std::string> wav_read(const std::filesystem::path& file) {
    const std::string name = file.string();
    auto text = platform::read_file(file, MAX_WAV_BYTES);
    if (!text) return std::unexpected(text.error());
    MemoryFile memory{{text->begin(), text->end()}};
    text->clear();

    SF_VIRTUAL_IO io = memory_io();
    SF_INFO info{};
    // Declared after the buffer, so it is closed before the buffer goes away on every return path.
    const Sndfile f{sf_open_virtual(&io, SFM_READ, &info, &memory)};
    const int container = info.format & SF_FORMAT_TYPEMASK;
    // A failed open leaves no handle to ask, so the reason comes from sf_strerror(nullptr).
    if (!f || (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX))
        return std::unexpected(fmt::format("{}: not a RIFF/WAVE file{}", name,
                                           f ? "" : fmt::format(" ({})", sf_strerror(nullptr))));
    if (info.channels <= 0 || info.channels > static_cast<int>(MAX_CHANNELS))
        return std::unexpected(
            fmt::format("{}: {} channels, expected 1 to {}", name, info.channels, MAX_CHANNELS));
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const auto accepted = std::ranges::find(ACCEPTED, subtype, &SampleFormat::subtype);
    if (accepted == ACCEPTED.end()) {
        // Only looks up a readable name for the error message; the command needs no open file.
        SF_FORMAT_INFO format{.format = subtype};
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof format);
        return std::unexpected(fmt::format("{}: {} samples, expected 16- or 24-bit PCM or 32-bit float", name,
                                           format.name != nullptr ? format.name : "unknown"));
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    // Has to follow the open, which supplies the channel count and sample size. It reads the bytes
    // directly and leaves libsndfile's position alone.
    if (auto checked = check_chunks(memory.bytes, channels * accepted->bytes, name); !checked)
        return std::unexpected(checked.error());

    const auto frames = static_cast<std::size_t>(info.frames);
    std::vector<float> interleaved(frames * channels);
    // PCM arrives scaled to the range -1 to 1: a 16-bit 16384 becomes 0.5.
    const sf_count_t got = sf_readf_float(f.get(), interleaved.data(), info.frames);
    if (got != info.frames)
        return std::unexpected(fmt::format("{}: read {} of {} frames", name, got, info.frames));
    Audio audio = audio_silence(info.samplerate, channels, frames);
    // Frame 3 of channel 1 in a stereo file comes from index 3 * 2 + 1 = 7.
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c) audio.channels[c][i] = interleaved[i * channels + c];
    return audio;
}

std::expected<void, std::string> wav_write(const std::filesystem::path& file, const Audio& audio) {
    const std::string name = file.string();
    const auto channels = static_cast<std::uint32_t>(audio.channels.size());
    if (channels == 0 || channels > MAX_CHANNELS)
        return std::unexpected(fmt::format("{}: cannot write {} channels", name, channels));
    // Computed in 64 bits so that the limit test sees the true size. The 64 bytes held back leave
    // space for the headers, which the 32-bit RIFF size counts too. Stereo takes 8 bytes a frame,
    // so at most 536870903 frames fit.
    const std::uint64_t data_bytes = std::uint64_t{audio.frames()} * channels * sizeof(float);
    if (data_bytes > UINT32_MAX - 64)
        return std::unexpected(fmt::format("{}: too long for a WAV file", name));

    // Lives outside the block below: the handle closes at the block's end and still writes into
    // it, and the finished bytes are used afterwards.
    MemoryFile memory;
    {
        SF_VIRTUAL_IO io = memory_io();
        SF_INFO info{.samplerate = static_cast<int>(audio.rate),
                     .channels = static_cast<int>(channels),
                     .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT};
        const Sndfile f{sf_open_virtual(&io, SFM_WRITE, &info, &memory)};
        if (!f) return std::unexpected(fmt::format("{}: cannot write: {}", name, sf_strerror(nullptr)));
        // Only the samples: a peak chunk would make the bytes depend on more than the audio.
        sf_command(f.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
        std::vector<float> interleaved(audio.frames() * channels);
        for (std::size_t i = 0; i < audio.frames(); ++i)
            for (std::size_t c = 0; c < channels; ++c) interleaved[i * channels + c] = audio.channels[c][i];
        const auto frames = static_cast<sf_count_t>(audio.frames());
        if (sf_writef_float(f.get(), interleaved.data(), frames) != frames)
            return std::unexpected(fmt::format("{}: cannot write: {}", name, sf_strerror(f.get())));
    }  // closing writes the final chunk sizes
    // Taken only after the close, since a later write could reallocate the buffer and leave the
    // view dangling.
    const std::string_view bytes{reinterpret_cast<const char*>(memory.bytes.data()), memory.bytes.size()};
    return platform::write_file_atomic(file, bytes, false);
}

}  // namespace testhost
