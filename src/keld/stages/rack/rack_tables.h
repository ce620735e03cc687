#pragma once
// The catalogue's small tables that both the effects and the value texts read.

#include <array>
#include <cstdint>
#include <string_view>

namespace keld {

struct PumpNote {
    std::string_view name;
    float beats = 0.0f;
};
inline constexpr std::array<PumpNote, 13> PUMP_NOTE{{
    {"1/16", 0.25f},
    {"1/8T", 1.0f / 3.0f},
    {"1/16D", 0.375f},
    {"1/8", 0.5f},
    {"1/4T", 2.0f / 3.0f},
    {"1/8D", 0.75f},
    {"1/4", 1.0f},
    {"1/2T", 4.0f / 3.0f},
    {"1/4D", 1.5f},
    {"1/2", 2.0f},
    {"1/1T", 8.0f / 3.0f},
    {"1/2D", 3.0f},
    {"1 Bar", 4.0f},
}};

struct CompStyle {
    std::string_view name;
    std::uint64_t character = 0;  // the dynamics compressor's character
    float attack_ms = 0.0f;
};
inline constexpr std::array<CompStyle, 4> COMP_STYLE{{
    {"Punch", 1, 12.0f},
    {"Clean", 3, 5.0f},
    {"Smooth", 2, 10.0f},
    {"Warm", 4, 15.0f},
}};

struct VocoderChord {
    std::string_view name;
    std::array<float, 4> intervals{};  // semitones
    std::uint64_t count = 0;
};
inline constexpr std::array<VocoderChord, 6> VOCODER_CHORD{{
    {"Single", {0}, 1},
    {"Octaves", {0, 12, -12}, 3},
    {"Power 5th", {0, 7, 12}, 3},
    {"Major", {0, 4, 7, 12}, 4},
    {"Minor", {0, 3, 7, 12}, 4},
    {"Sus Pad", {0, 5, 7, 14}, 4},
}};

// Three formants per vowel, A E I O U, in Hz.
inline constexpr std::array<std::array<float, 3>, 5> VOWEL_FORMANTS{{
    {800, 1150, 2900},
    {350, 2000, 2800},
    {270, 2140, 2950},
    {450, 800, 2830},
    {325, 700, 2700},
}};

// The generic post-processor that knobs d, e, f drive, by kind; it also picks their value texts.
enum class GenericParamClass : std::uint8_t { TONE = 0, WIDTH = 1, OUTPUT = 2, NONE = 255 };

namespace generic_class {
using enum GenericParamClass;
inline constexpr std::array<std::array<GenericParamClass, 3>, 33> TABLE{{
    {NONE, NONE, NONE},     // 0 empty
    {NONE, NONE, TONE},     // 1 Flanger
    {NONE, NONE, TONE},     // 2 Ring Mod
    {TONE, WIDTH, NONE},    // 3 Freq Shifter
    {NONE, TONE, WIDTH},    // 4 Comb Filter
    {NONE, NONE, NONE},     // 5 Haas
    {NONE, WIDTH, OUTPUT},  // 6 Bitcrush
    {TONE, WIDTH, NONE},    // 7 Reverser
    {NONE, WIDTH, TONE},    // 8 Tape Stop
    {NONE, NONE, NONE},     // 9 Trance Gate
    {OUTPUT, WIDTH, TONE},  // 10 Transient Shaper
    {NONE, WIDTH, NONE},    // 11 Resonator
    {NONE, NONE, NONE},     // 12 Ladder Filter
    {NONE, NONE, WIDTH},    // 13 Formant Filter
    {NONE, WIDTH, NONE},    // 14 Pitch Shifter
    {TONE, NONE, WIDTH},    // 15 Dual Delay
    {NONE, WIDTH, OUTPUT},  // 16 Phase Distortion
    {TONE, WIDTH, OUTPUT},  // 17 Shaper
    {NONE, NONE, NONE},     // 18 Stereo
    {NONE, NONE, NONE},     // 19 Filter
    {NONE, NONE, NONE},     // 20 Auto-Wah
    {WIDTH, TONE, NONE},    // 21 Gain
    {NONE, NONE, TONE},     // 22 Tremolo
    {NONE, TONE, WIDTH},    // 23 Stutter
    {NONE, NONE, WIDTH},    // 24 Sidechain
    {NONE, NONE, OUTPUT},   // 25 OTT Multiband
    {NONE, NONE, OUTPUT},   // 26 Compressor
    {NONE, TONE, NONE},     // 27 Chorus
    {NONE, NONE, NONE},     // 28 Phaser
    {NONE, NONE, NONE},     // 29 Rotary Speaker
    {NONE, NONE, NONE},     // 30 Vocoder
    {NONE, NONE, NONE},     // 31 Granular
    {NONE, WIDTH, NONE},    // 32 Vinyl & Tape Age
}};
}  // namespace generic_class
inline constexpr const auto& GENERIC_PARAM_CLASS = generic_class::TABLE;

}  // namespace keld
