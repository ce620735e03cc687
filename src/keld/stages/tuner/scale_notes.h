#pragma once
// The tuner's scale table: which pitch classes of a key are scale notes. The note map of the tuner
// and the arpeggiator starts from it.

#include <array>
#include <cstdint>
#include <string_view>

namespace keld {

inline constexpr std::size_t SCALE_COUNT = 32;
inline constexpr std::uint64_t CUSTOM_SCALE = 10;  // "Custom": the Note parameters decide

struct ScaleRow {
    std::string_view name;
    std::string_view flags;  // 12 characters from the root upward, '1' = scale note
};

inline constexpr std::array<ScaleRow, SCALE_COUNT> SCALES{{
    {"Chromatic", "111111111111"},   {"Major", "101011010101"},       {"Minor", "101101011010"},
    {"Harm. Minor", "101101011001"}, {"Pent. Major", "101010010100"}, {"Pent. Minor", "100101010010"},
    {"Blues", "100101110010"},       {"Dorian", "101101010110"},      {"Phrygian", "110101011010"},
    {"Mixolydian", "101011010110"},  {"Custom", "111111111111"},      {"Lydian", "101010110101"},
    {"Locrian", "110101101010"},     {"Mel. Minor", "101101010101"},  {"Harm. Major", "101011011001"},
    {"Phryg. Dom.", "110011011010"}, {"Hung. Minor", "101100111001"}, {"Dbl. Harm.", "110011011001"},
    {"Whole Tone", "101010101010"},  {"Dim. H-W", "110110110110"},    {"Dim. W-H", "101101101101"},
    {"Blues Major", "101110010100"}, {"Hirajoshi", "101100011000"},   {"In-Sen", "110001010010"},
    {"Egyptian", "101001010010"},    {"Kumoi", "101100010100"},       {"Bebop Dom.", "101011010111"},
    {"Neap. Minor", "110101011001"}, {"Lydian Dom.", "101010110110"}, {"Altered", "110110101010"},
    {"Prometheus", "101010100110"},  {"Persian", "110011101001"},
}};

// Note map of a scale from a root (any value, taken mod 12): 0 (snap) for the scale's pitch
// classes, 1 (off) for the others, index 0 = C. The custom scale and indices past the table give
// every class 0. [thread-safe]
std::array<std::uint8_t, 12> scale_note_mask(std::uint64_t root, std::uint64_t scale) noexcept;

}  // namespace keld
