#pragma once
// The two typefaces the editors draw with, built into the plug-in as bytes (DejaVu Sans and
// DejaVu Sans Mono, from the system's font files at build time): a user's machine needs no
// font of its own.

#include <cstdint>
#include <span>

struct ImFont;
struct ImFontAtlas;

namespace platform {

[[nodiscard]] std::span<const std::uint8_t> dejavu_sans_ttf() noexcept;
[[nodiscard]] std::span<const std::uint8_t> dejavu_sans_mono_ttf() noexcept;

// Adds one typeface to `atlas` at `pixels` size, with the typeface's own advances, with Latin-1,
// General Punctuation, Arrows, Geometric Shapes and Miscellaneous Symbols (· — … ◀ ▶ ★). The
// atlas keeps pointing at the plug-in's bytes. [editor thread]
enum class Typeface : std::uint8_t { Sans, Mono };
ImFont* add_editor_font(ImFontAtlas& atlas, Typeface face, float pixels);

}  // namespace platform
