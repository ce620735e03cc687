// The ABI version a plug-in or host was built against.
#pragma once

#include <cstdint>

namespace clap {

struct clap_version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

inline constexpr std::uint32_t VERSION_MAJOR = 1;
inline constexpr std::uint32_t VERSION_MINOR = 2;
inline constexpr std::uint32_t VERSION_REVISION = 2;
inline constexpr clap_version VERSION{VERSION_MAJOR, VERSION_MINOR, VERSION_REVISION};

// Every 1.x release is ABI compatible; 0.x were pre-releases with other layouts.
constexpr bool version_is_compatible(const clap_version& v) noexcept {
    return v.major >= 1;
}

}  // namespace clap
