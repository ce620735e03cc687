#pragma once
// RANDOMIZE without drawing: the genre recipes, the generator both actions draw from, the ids
// they touch and the arithmetic of a nudge and of a new chain. The editor's action
// (editor/presets/randomize_action.h) walks the parameters with these. Pure, no allocation
// unless noted. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keld {

// [SECTION] Genres

// One genre of NEW CHAIN FOR A GENRE: its caption, the factory presets its chains are built
// from (exact current names), and the blurb of its hint.
struct GenreRecipe {
    std::string_view genre;
    std::span<const std::string_view> presets;
    std::string_view blurb;
};

inline constexpr std::size_t GENRE_COUNT = 17;
extern const std::array<GenreRecipe, GENRE_COUNT> GENRE_RECIPES;

// One word of a genre as the menu shows it: the first character kept, every later ASCII capital
// lower-cased ("K-POP" -> "K-pop", "R&B" -> "R&b"). Allocates.
[[nodiscard]] std::string genre_title(std::string_view word);
// The name of a new chain: "Random " + the genre in title form + "*", except that "/", "R&B" and
// "EDM" stay as they are ("Random EDM / Dance*"). Allocates.
[[nodiscard]] std::string random_chain_name(std::string_view genre);

// [SECTION] Generator

// The state's step: Knuth's MMIX linear congruential generator, then the lowest bit set so the
// xorshift draws never start from zero.
[[nodiscard]] constexpr std::uint64_t random_lcg_step(std::uint64_t state) noexcept {
    return (state * 6364136223846793005ULL + 1442695040888963407ULL) | 1ULL;
}
// One draw: xorshift (13, 7, 17) on 64 bits.
[[nodiscard]] constexpr std::uint64_t random_draw(std::uint64_t x) noexcept {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}
// Uniform 0 .. 0.999999 in steps of 1e-6 (u6) or 0 .. 0.9999 in steps of 1e-4 (u4).
[[nodiscard]] constexpr double random_u6(std::uint64_t x) noexcept {
    return static_cast<double>(x % 1000000ULL) / 1000000.0;
}
[[nodiscard]] constexpr double random_u4(std::uint64_t x) noexcept {
    return static_cast<double>(x % 10000ULL) / 10000.0;
}

// [SECTION] Nudge

// The tone-shaping controls a nudge moves, in drawing order.
inline constexpr std::array<std::string_view, 30> NUDGE_IDS{
    "speed",  "human", "formant", "low",    "pres",  "air",   "drive", "tilt",  "exc", "dbl",
    "dly",    "dlyfb", "dlytone", "rev",    "rsize", "rdamp", "rpre",  "cho",   "ens", "pha",
    "spread", "whigh", "shim",    "revwid", "lofi",  "dist",  "octdn", "octup", "thr", "ratio"};
// ±0.15 around the current normalised value, clamped to 0..1.
[[nodiscard]] float nudged_value(float current, std::uint64_t draw) noexcept;

// [SECTION] New chain for a genre

// The sections a new chain mixes, in flip order, as param_section names them. Parameters of any
// other section are never touched.
inline constexpr std::array<std::string_view, 12> GENRE_SECTIONS{"CLEANUP", "EQ",    "DYNAMICS", "TUNE",
                                                                 "HARMONY", "TONE",  "FX",       "RACK",
                                                                 "DOUBLER", "DELAY", "REVERB",   "IMAGER"};
// The controls that get a small random offset on top of their source preset's value.
inline constexpr std::array<std::string_view, 25> JITTER_IDS{
    "speed", "human", "drive", "dlyfb",   "rsize",  "rdamp",  "whigh", "ratio", "pres",
    "tilt",  "rpre",  "hhum",  "low",     "air",    "exc",    "dbl",   "dly",   "rev",
    "cho",   "ens",   "thr",   "dlytone", "spread", "revwid", "dblrnd"};
[[nodiscard]] bool is_jitter_id(std::string_view id) noexcept;
// ±0.06 around the source value, clamped to 0..1.
[[nodiscard]] float jittered_value(float source, std::uint64_t draw) noexcept;

// The two source presets of `count` found ones (A and B differ whenever count > 1), which
// sections come from B, and the word the per-parameter draws continue from. `count` > 0.
struct GenreDraw {
    std::size_t a = 0, b = 0;
    std::array<bool, GENRE_SECTIONS.size()> from_b{};
    std::uint64_t word = 0;
};
[[nodiscard]] GenreDraw genre_draw(std::uint64_t state, std::size_t count) noexcept;

// The flip index of a parameter a new chain sets: its section among GENRE_SECTIONS, and not a
// plug-in-wide control nor a per-section pan or width ("pn.."/"wd.." of four characters). Locks are
// the caller's.
[[nodiscard]] std::optional<std::size_t> genre_section_of(std::string_view id) noexcept;

}  // namespace keld
