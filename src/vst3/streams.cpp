#include "vst3/streams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vst3wrap {

namespace {

constexpr vst3::int32 CHUNK = 64 * 1024;

}  // namespace

std::optional<std::vector<std::uint8_t>> read_whole_stream(vst3::IBStream* stream) {
    if (stream == nullptr) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, CHUNK> chunk{};
    // A stream may give fewer bytes than asked: read until it gives none.
    for (;;) {
        vst3::int32 got = 0;
        if (stream->read(chunk.data(), CHUNK, &got) != vst3::kResultOk) return std::nullopt;
        if (got == 0) break;
        if (got < 0 || got > CHUNK || bytes.size() + static_cast<std::size_t>(got) > MAX_STATE_BYTES)
            return std::nullopt;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    return bytes;
}

ClapOutToVst3::ClapOutToVst3(vst3::IBStream* target) noexcept : target_(target) {
    stream_.ctx = this;
    stream_.write = [](const clap::clap_ostream* s, const void* buffer,
                       std::uint64_t size) noexcept -> std::int64_t {
        auto* self = static_cast<ClapOutToVst3*>(s->ctx);
        if (self->target_ == nullptr || buffer == nullptr) return -1;
        const auto n =
            static_cast<vst3::int32>(std::min<std::uint64_t>(size, std::numeric_limits<vst3::int32>::max()));
        vst3::int32 written = 0;
        // IBStream::write takes a non-const buffer but only reads it.
        if (self->target_->write(const_cast<void*>(buffer), n, &written) != vst3::kResultOk) return -1;
        return written < 0 || written > n ? -1 : written;
    };
}

ClapInFromBytes::ClapInFromBytes(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {
    stream_.ctx = this;
    stream_.read = [](const clap::clap_istream* s, void* buffer,
                      std::uint64_t size) noexcept -> std::int64_t {
        auto* self = static_cast<ClapInFromBytes*>(s->ctx);
        if (buffer == nullptr) return -1;
        const std::size_t n = std::min<std::uint64_t>(size, self->bytes_.size() - self->read_);
        if (n > 0) std::memcpy(buffer, self->bytes_.data() + self->read_, n);
        self->read_ += n;
        return static_cast<std::int64_t>(n);
    };
}

}  // namespace vst3wrap
