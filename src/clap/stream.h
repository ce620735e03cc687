// Byte streams handed to state save and load. Either side may move fewer bytes than asked:
// callers loop until done.
#pragma once

#include <cstdint>

namespace clap {

struct clap_istream {
    void* ctx;  // owned by the host
    // Bytes read into buffer (at most size), 0 at end of stream, -1 on error. [calling thread]
    std::int64_t (*read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream {
    void* ctx;  // owned by the host
    // Bytes written from buffer (at most size), -1 on error. [calling thread]
    std::int64_t (*write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

}  // namespace clap
