#pragma once
// Key detection: the spectral peaks of one magnitude spectrum between 60 Hz and 2.1 kHz folded
// into 12 pitch-class weights, correlated with the Krumhansl-Kessler major and minor profiles in
// all 12 transpositions. Used by the editor's key detect panel and its automatic key step.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace keld {

using Chroma = std::array<float, 12>;  // 0 = C, 1 = C#, ... 11 = B

struct KeyCandidate {
    std::uint64_t root = 0;  // pitch class of the tonic, 0..11
    bool minor = false;
    float score = 0.0f;  // Pearson correlation, -1..1
};

inline constexpr std::size_t KEY_CANDIDATES = 24;

// Pitch-class weights of the peaks in `spectrum` (magnitudes; bin k at k x sample_rate / fft_len
// Hz). All zero for fewer than 16 usable bins. [thread-safe]
Chroma key_chroma(std::span<const float> spectrum, float sample_rate, std::uint64_t fft_len) noexcept;

// Pearson correlation of two 12-value vectors; 0 when either is constant. [thread-safe]
float key_correlation(const Chroma& a, const Chroma& b) noexcept;

// The 24 keys ranked by correlation with `chroma`, best first; equal scores keep the order
// C major, C minor, C# major, ... [thread-safe]
std::array<KeyCandidate, KEY_CANDIDATES> estimate_key(const Chroma& chroma) noexcept;

// "C# minor" and the like; the root is taken mod 12. [thread-safe]
std::string key_name(std::uint64_t root, bool minor);

}  // namespace keld
