/*
 * Implements CLAP's state streams as callbacks that append to a vector or copy out of a span, each
 * call moving at most the chunk limit and returning the count moved.
 */
#include "host/memory_streams.h"

#include <algorithm>
#include <cstring>

namespace testhost {

MemoryOutStream::MemoryOutStream(std::size_t chunk) : chunk_(chunk) {
    // The callback finds its object through ctx, so the object must stay at this address while the
    // stream is in use.
    stream_.ctx = this;
    stream_.write = [](const clap::clap_ostream* s, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<MemoryOutStream*>(s->ctx);
        if (buffer == nullptr && size > 0) return -1;
        // With a chunk of 3, a write of 8 stores 3 bytes and returns 3; the caller has to offer
        // the other 5 again.
        const auto n =
            static_cast<std::size_t>(self.chunk_ > 0 ? std::min<std::uint64_t>(size, self.chunk_) : size);
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        self.bytes_.insert(self.bytes_.end(), p, p + n);
        return static_cast<std::int64_t>(n);
    };
}

MemoryInStream::MemoryInStream(std::span<const std::uint8_t> bytes, std::size_t chunk)
    : bytes_(bytes), chunk_(chunk) {
    stream_.ctx = this;
    stream_.read = [](const clap::clap_istream* s, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<MemoryInStream*>(s->ctx);
        if (buffer == nullptr && size > 0) return -1;
        // Once everything is read this is 0, which tells the plug-in the stream has ended.
        std::uint64_t n = std::min<std::uint64_t>(size, self.bytes_.size() - self.read_);
        if (self.chunk_ > 0) n = std::min<std::uint64_t>(n, self.chunk_);
        if (n > 0) std::memcpy(buffer, self.bytes_.data() + self.read_, static_cast<std::size_t>(n));
        self.read_ += static_cast<std::size_t>(n);
        return static_cast<std::int64_t>(n);
    };
}

}  // namespace testhost
