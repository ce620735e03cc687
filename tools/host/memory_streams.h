#pragma once
// State streams over memory. A chunk limit makes every read or write move at most that many
// bytes, to prove a plug-in loops over short reads and writes as the ABI allows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "clap/stream.h"

namespace testhost {

class MemoryOutStream {
  public:
    explicit MemoryOutStream(std::size_t chunk = 0);  // 0: no limit
    [[nodiscard]] const clap::clap_ostream* stream() const noexcept { return &stream_; }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t chunk_;
    clap::clap_ostream stream_;
};

class MemoryInStream {
  public:
    explicit MemoryInStream(std::span<const std::uint8_t> bytes, std::size_t chunk = 0);  // 0: no limit
    [[nodiscard]] const clap::clap_istream* stream() const noexcept { return &stream_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t read_ = 0;
    std::size_t chunk_;
    clap::clap_istream stream_;
};

}  // namespace testhost
