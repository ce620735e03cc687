#pragma once
// State bytes between a host's IBStream and the CLAP state extension's streams.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "clap/stream.h"
#include "vst3/abi/stream.h"

namespace vst3wrap {

// Largest state taken from a host stream.
inline constexpr std::size_t MAX_STATE_BYTES = std::size_t{256} << 20;

// Every byte up to the stream's end; none when the stream fails, reports more than it was
// asked for, or holds more than MAX_STATE_BYTES. [main-thread]
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_whole_stream(vst3::IBStream* stream);

// A CLAP output stream writing into `target`; valid while both live. [main-thread]
class ClapOutToVst3 {
  public:
    explicit ClapOutToVst3(vst3::IBStream* target) noexcept;
    [[nodiscard]] const clap::clap_ostream* stream() const noexcept { return &stream_; }

  private:
    vst3::IBStream* target_;
    clap::clap_ostream stream_;
};

// A CLAP input stream over bytes in memory. [main-thread]
class ClapInFromBytes {
  public:
    explicit ClapInFromBytes(std::span<const std::uint8_t> bytes) noexcept;
    [[nodiscard]] const clap::clap_istream* stream() const noexcept { return &stream_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t read_ = 0;
    clap::clap_istream stream_;
};

}  // namespace vst3wrap
