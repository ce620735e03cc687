#pragma once
// The two typefaces the editor draws with, built into the plug-in as bytes (DejaVu Sans and
// DejaVu Sans Mono, from the system's font files at build time): a user's machine needs no
// font of its own.

#include <cstdint>
#include <span>

namespace keld {

[[nodiscard]] std::span<const std::uint8_t> dejavu_sans_ttf() noexcept;
[[nodiscard]] std::span<const std::uint8_t> dejavu_sans_mono_ttf() noexcept;

}  // namespace keld
