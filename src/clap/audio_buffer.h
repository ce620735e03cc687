// One audio port's channels for one process call.
#pragma once

#include <cstdint>

namespace clap {

// Exactly one of data32 and data64 is set, as the port was negotiated.
struct clap_audio_buffer {
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;        // latency from or to the audio interface, in samples
    std::uint64_t constant_mask;  // bit c set: every sample of channel c equals its first
};

}  // namespace clap
