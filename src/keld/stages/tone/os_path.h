#pragma once
// How the tone and FX sections run their per-sample shapers: at the base rate with no delay (the
// zero-latency quality modes), at the base rate through the 16-sample bypass delay (OFF), or
// through one (2x) or two nested (4x) oversamplers. The shaping switch never changes the path, so
// a section's latency depends only on the path.

#include <cstdint>

#include "keld/dsp/oversampling.h"

namespace keld {

enum class OsPath : std::uint8_t { base, off, two_x, four_x };

inline constexpr std::uint64_t OS_FOUR_X_EXTRA = 8;  // 4x nests a second 2x stage

// The path of a section: `oversampling_latency` is the engine's (0 in the zero-latency modes),
// `choice` the section's `os_tone` or `os_fx`. [thread-safe]
inline OsPath os_path(std::uint64_t oversampling_latency, std::uint8_t choice, bool oversample) noexcept {
    if (oversampling_latency == 0) return OsPath::base;
    const OsFlags f = os_flags(choice, oversample);
    return f.four_x ? OsPath::four_x : f.two_x ? OsPath::two_x : OsPath::off;
}

// Delay the section gives its dry path to stay aligned with the shaped one. [thread-safe]
inline std::uint64_t os_path_latency(OsPath path, std::uint64_t oversampling_latency) noexcept {
    switch (path) {
        case OsPath::base:
            return 0;
        case OsPath::four_x:
            return oversampling_latency + OS_FOUR_X_EXTRA;
        default:
            return oversampling_latency;
    }
}

// One base-rate sample through the path; `inner` serves only the 4x path. [audio-thread]
template <class Shaper>
float os_path_run(OsPath path, Oversampler& outer, Oversampler& inner, float x, Shaper&& shaper) noexcept {
    switch (path) {
        case OsPath::base:
            return shaper(x);
        case OsPath::off:
            return os_run_off(outer, x, shaper);
        case OsPath::two_x:
            return os_run_2x(outer, x, shaper);
        case OsPath::four_x:
            return os_run_4x(outer, inner, x, shaper);
    }
    return x;
}

}  // namespace keld
