// Identifiers, fixed string sizes and fixed-point time of the ABI.
#pragma once

#include <cstdint>

namespace clap {

using clap_id = std::uint32_t;
inline constexpr clap_id INVALID_ID = UINT32_MAX;

// Sizes of the char arrays in info structs, terminating zero included.
inline constexpr std::uint32_t NAME_SIZE = 256;
inline constexpr std::uint32_t PATH_SIZE = 1024;

// Beats and seconds as fixed point: value * 2^31.
using clap_beattime = std::int64_t;
using clap_sectime = std::int64_t;
inline constexpr std::int64_t BEATTIME_FACTOR = std::int64_t{1} << 31;
inline constexpr std::int64_t SECTIME_FACTOR = std::int64_t{1} << 31;

}  // namespace clap
