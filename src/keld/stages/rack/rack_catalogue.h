#pragma once
// The rack's catalogue: each effect's name and, for each of its six knobs, the value the knob
// stands for and how that value reads. The effects take their values from here and the value texts
// (rack_text.h) show the same values, so that a knob's range is written once.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace keld {

// The bipolar form of a knob: -1 .. 1 with 0 at the centre. [thread-safe]
constexpr float knob_bipolar(float v) noexcept {
    return std::clamp(2.0f * v - 1.0f, -1.0f, 1.0f);
}

// How a knob's position v in [0, 1] maps to its value; s is knob_bipolar(v).
enum class KnobCurve : std::uint8_t {
    POSITION,         // v
    SCALED,           // scale x v
    LINEAR,           // scale x v + offset
    SQUARED,          // scale x v x v + offset
    POWER,            // scale x base^v
    OCTAVES,          // scale x 2^(base x v)
    BIPOLAR,          // scale x s
    BIPOLAR_OCTAVES,  // scale x 2^(base x s)
    SIGNED_SQUARE,    // |2v - 1| (2v - 1) x scale
};

struct KnobValue {
    KnobCurve curve = KnobCurve::POSITION;
    float scale = 1.0f;
    float base = 0.0f;  // POWER: the ratio over the knob's travel; OCTAVES: the octaves
    float offset = 0.0f;
    bool whole = false;  // rounded to the nearest whole number
    // With `whole`: the values that number picks, the last for any beyond.
    std::span<const std::uint8_t> steps;
};

// How a knob's value reads; x is the value (or `shown`) times `display`.
enum class KnobStyle : std::uint8_t {
    PERCENT,            // the position: "37%"
    FIXED,              // prefix, x with `decimals`, unit: "0.25 Hz", "x1.40"
    SIGNED,             // the same with "+" before a positive x: "+3.0 dB"
    HZ,                 // "440 Hz", "1.2k"
    HZ_OR_OFF,          // "Off" below splits[0], else HZ
    PAN,                // "C", "L40", "R100"
    NOTE,               // the name of MIDI note x: "C4"
    SIGNED_AMOUNT,      // "Off" at the centre, else |s| as "+40%" or "-40%"
    TWO_SIDED,          // names[0] at the centre, else names[1] above or names[2] below, |s| in unit
    CENTRED,            // names[0] at the centre, else names[1] above or names[2] below
    SWITCH_ABOVE,       // names[1] above splits[0], else names[0]
    SWITCH_FROM,        // names[1] from splits[0] up, else names[0]
    THREE_WAY,          // names[0] below splits[0], names[2] above splits[1], else names[1]
    NAMES,              // names[x]
    NOTE_DIVISION,      // the tempo division's name (rack_divisions.h)
    REVERSER_DIVISION,  // the reverser length's name
    PUMP_NOTE,          // PUMP_NOTE[x] (rack_tables.h)
    COMP_STYLE,         // COMP_STYLE[x]
    VOCODER_CHORD,      // VOCODER_CHORD[x]
    ROTARY_SPEED,       // x in Hz, with "Slow " below splits[0] and "Fast " from splits[1] up
    VOCODER_CARRIER,    // "Follows voice" below 0.04, else the note the carrier plays
    GRAIN_DIRECTION,    // "Forward" near the centre, else "Mixed" or "Reverse" with a share
};

struct KnobText {
    KnobStyle style = KnobStyle::PERCENT;
    int decimals = 0;
    std::string_view prefix, unit;
    float display = 1.0f;  // 1000: a value in seconds read in ms
    // Where the text has always been worked out in other f32 steps than value x display (a range
    // in ms where the effect takes seconds), those steps, so that the text keeps every digit.
    std::optional<KnobValue> shown;
    std::array<float, 2> splits{};
    std::span<const std::string_view> names;
};

struct RackKnob {
    std::string_view name;
    KnobValue value{};
    KnobText text{};
};

struct RackEffect {
    std::string_view name;
    std::array<RackKnob, 6> knobs;  // a .. f
};

namespace rack_catalogue {
using enum KnobCurve;
using enum KnobStyle;

inline constexpr std::array<std::string_view, 3> SHAPES{"Triangle", "Sine", "Square"};
inline constexpr std::array<std::string_view, 5> MODES{"LP", "LP/BP", "BP", "BP/HP", "HP"};
inline constexpr std::array<std::string_view, 9> VOWELS{"A", "A-E", "E", "E-I", "I", "I-O", "O", "O-U", "U"};
inline constexpr std::array<std::uint8_t, 5> PHASER_STAGES{2, 4, 6, 8, 12};
inline constexpr std::array<std::uint8_t, 5> VOCODER_BANDS{8, 12, 16, 24, 32};
inline constexpr std::array<std::string_view, 2> LEFT_RIGHT{"Left", "Right"};
inline constexpr std::array<std::string_view, 2> PLAY_STOP{"PLAY", "STOPPED"};
inline constexpr std::array<std::string_view, 3> TAPE_CURVE{"Even", "Slow, then quick", "Quick, then slow"};
inline constexpr std::array<std::string_view, 3> HARMONIC{"Off", "Fifth above ", "Octave below "};
inline constexpr std::array<std::string_view, 3> CROSS{"Straight", "Ping-pong ", "Mono "};
inline constexpr std::array<std::string_view, 2> POLARITY{"Normal", "Inverted"};
inline constexpr std::array<std::string_view, 3> CHANNELS{"Mono", "Normal", "Swap L/R"};
inline constexpr std::array<std::string_view, 2> HOLD{"OFF", "HOLDING"};
inline constexpr std::array<std::string_view, 2> SOURCE{"Beat (SC)", "Pump (note)"};
inline constexpr std::array<std::string_view, 3> HORN_DRUM{"Both", "Horn ", "Drum "};

// Texts several knobs share.
inline constexpr KnobText HZ_TEXT{.style = HZ};
inline constexpr KnobText SHAPE_TEXT{.style = THREE_WAY, .splits = {0.45f, 0.55f}, .names = SHAPES};
inline constexpr KnobText AMOUNT_TEXT{.style = SIGNED_AMOUNT};
inline constexpr KnobText DIVISION_TEXT{.style = NOTE_DIVISION};
inline constexpr KnobText PAN_TEXT{.style = PAN};

// clang-format off
inline constexpr std::array<RackEffect, 33> TABLE{{
    {"Empty", {}},
    {"Flanger", {{
        {"Rate", {.curve = POWER, .scale = 0.05f, .base = 100},
         {.style = FIXED, .decimals = 2, .unit = " Hz"}},
        {"Depth"},
        // The effect feeds back +-0.9 of its output (rack_modulation.cpp).
        {"Feedback", {.curve = BIPOLAR, .scale = 95}, {.style = SIGNED, .unit = "%"}},
        {"Stereo", {.curve = SCALED, .scale = 0.5f},
         {.style = FIXED, .unit = "°", .display = 360}},  // turns
        {"Manual", {.curve = OCTAVES, .scale = 0.0002f, .base = 4},
         {.style = FIXED, .decimals = 2, .unit = " ms",
          .shown = KnobValue{.curve = OCTAVES, .scale = 0.2f, .base = 4}}},
        {"Tone"}}}},
    {"Ring Mod", {{
        {"Freq", {.curve = POWER, .scale = 20, .base = 100}, HZ_TEXT},
        {"LFO Depth"},
        {"LFO Rate", {.curve = LINEAR, .scale = 4.9f, .offset = 0.1f},
         {.style = FIXED, .decimals = 1, .unit = " Hz"}},
        {"Shape", {}, SHAPE_TEXT},
        {"Stereo", {.curve = BIPOLAR, .scale = 0.25f},
         {.style = SIGNED, .unit = "°", .display = 360}},  // turns
        {"Tone"}}}},
    {"Freq Shifter", {{
        {"Shift", {.curve = SIGNED_SQUARE, .scale = 600}, {.style = SIGNED, .unit = " Hz"}},
        {"Feedback"},
        {"Spread"},
        {"Tone"},
        {"Width"},
        {"Echo", {}, AMOUNT_TEXT}}}},
    {"Comb Filter", {{
        {"Freq", {.curve = POWER, .scale = 50, .base = 100}, HZ_TEXT},
        {"Feedback", {.curve = BIPOLAR, .scale = 0.95f},
         {.style = SIGNED, .unit = "%", .shown = KnobValue{.curve = BIPOLAR, .scale = 95}}},
        {"Damping"},
        {"Stereo", {.curve = BIPOLAR}, {.style = SIGNED, .unit = " ct", .display = 100}},  // semitones
        {"Tone"},
        {"Width"}}}},
    {"Haas", {{
        {"Delay", {.curve = SCALED, .scale = 0.04f},
         {.style = FIXED, .decimals = 1, .unit = " ms", .shown = KnobValue{.curve = SCALED, .scale = 40}}},
        {"Side", {}, {.style = SWITCH_FROM, .splits = {0.5f}, .names = LEFT_RIGHT}},
        {"Tone"},
        {"Side Level", {.curve = BIPOLAR, .scale = 12}, {.style = SIGNED, .decimals = 1, .unit = " dB"}},
        {"Pan", {.curve = BIPOLAR}, PAN_TEXT},
        {"Feedback", {}, AMOUNT_TEXT}}}},
    {"Bitcrush", {{
        {"Bits", {.curve = LINEAR, .scale = -14, .offset = 16},
         {.style = FIXED, .decimals = 1, .unit = " bits"}},
        {"Downsample", {.curve = LINEAR, .scale = 39, .offset = 1}, {.style = FIXED, .prefix = "x"}},
        {"Tone"},
        {"Drive", {.curve = BIPOLAR, .scale = 18}, {.style = SIGNED, .unit = " dB"}},
        {"Width"},
        {"Output"}}}},
    {"Reverser", {{
        {"Length", {}, {.style = REVERSER_DIVISION}},
        {"Smooth"},
        {"-"},
        {"Tone"},
        {"Width"},
        {"Feedback", {}, AMOUNT_TEXT}}}},
    {"Tape Stop", {{
        {"Stop Time", {.curve = LINEAR, .scale = 2.9f, .offset = 0.1f},
         {.style = FIXED, .decimals = 2, .unit = " s"}},
        {"Start Time", {.curve = LINEAR, .scale = 1.95f, .offset = 0.05f},
         {.style = FIXED, .decimals = 2, .unit = " s"}},
        {"STOP", {}, {.style = SWITCH_ABOVE, .splits = {0.5f}, .names = PLAY_STOP}},
        {"Curve", {}, {.style = CENTRED, .names = TAPE_CURVE}},
        {"Width"},
        {"Tone"}}}},
    {"Trance Gate", {{
        {"Rate", {}, DIVISION_TEXT},
        {"Length"},
        {"Depth"},
        {"Smooth", {.curve = POWER, .scale = 0.0002f, .base = 100},
         {.style = FIXED, .decimals = 1, .unit = " ms",
          .shown = KnobValue{.curve = POWER, .scale = 0.2f, .base = 100}}},
        {"Stereo", {.curve = BIPOLAR, .scale = 0.25f},
         {.style = SIGNED, .unit = "°", .display = 360}},  // turns
        {"Swing", {.curve = BIPOLAR, .scale = 0.25f},
         {.style = SIGNED, .unit = "%", .display = 200}}}}},  // turns
    {"Transient Shaper", {{
        {"Attack", {.curve = BIPOLAR, .scale = 100}, {.style = SIGNED, .unit = "%"}},
        {"Sustain", {.curve = BIPOLAR, .scale = 100}, {.style = SIGNED, .unit = "%"}},
        {"Speed"},
        {"Output"},
        {"Width"},
        {"Tone"}}}},
    {"Resonator", {{
        {"Note", {.curve = LINEAR, .scale = 48, .offset = 36, .whole = true}, {.style = NOTE}},
        {"Decay"},
        {"Brightness"},
        {"Stereo", {.curve = BIPOLAR}, {.style = SIGNED, .unit = " ct", .display = 100}},  // semitones
        {"Width"},
        {"Harmonic", {}, {.style = TWO_SIDED, .unit = "%", .names = HARMONIC}}}}},
    {"Ladder Filter", {{
        {"Cutoff", {.curve = POWER, .scale = 20, .base = 1000}, HZ_TEXT},
        {"Resonance"},
        {"Drive"},
        {"LFO Depth", {.curve = BIPOLAR, .scale = 3}, {.style = SIGNED, .decimals = 1, .unit = " oct"}},
        // The effect sweeps at 0.05 x 200^e Hz (rack_filters.cpp).
        {"LFO Rate", {.curve = POWER, .scale = 0.05f, .base = 100},
         {.style = FIXED, .decimals = 2, .unit = " Hz"}},
        {"Env Follow", {.curve = BIPOLAR, .scale = 4}, {.style = SIGNED, .decimals = 1, .unit = " oct"}}}}},
    {"Formant Filter", {{
        {"Vowel", {.curve = SCALED, .scale = 8, .whole = true}, {.style = NAMES, .names = VOWELS}},
        {"Resonance"},
        {"Shift", {.curve = LINEAR, .scale = 0.7f, .offset = 0.7f},
         {.style = FIXED, .decimals = 2, .prefix = "x"}},
        {"LFO Depth", {.curve = BIPOLAR}, {.style = SIGNED, .decimals = 1, .unit = " oct"}},
        // The effect sweeps at 0.05 x 200^e Hz (rack_filters.cpp).
        {"LFO Rate", {.curve = POWER, .scale = 0.05f, .base = 100},
         {.style = FIXED, .decimals = 2, .unit = " Hz"}},
        {"Width"}}}},
    {"Pitch Shifter", {{
        {"Semitones", {.curve = LINEAR, .scale = 48, .offset = -24, .whole = true},
         {.style = SIGNED, .unit = " st"}},
        {"Fine", {.curve = LINEAR, .scale = 100, .offset = -50}, {.style = SIGNED, .unit = " ct"}},
        {"Spread"},
        // The window's factor, read as the left window's length.
        {"Window", {.curve = BIPOLAR_OCTAVES, .base = 1}, {.style = FIXED, .unit = " ms", .display = 45}},
        {"Width"},
        {"Feedback", {}, AMOUNT_TEXT}}}},
    {"Dual Delay", {{
        {"Time L", {}, DIVISION_TEXT},
        {"Time R", {}, DIVISION_TEXT},
        {"Feedback"},
        {"Tone"},
        {"Cross", {}, {.style = TWO_SIDED, .unit = "%", .names = CROSS}},
        {"Width"}}}},
    {"Phase Distortion", {{
        {"Amount"},
        {"Tone"},
        {"Bias"},
        {"Drive", {.curve = BIPOLAR, .scale = 12}, {.style = SIGNED, .unit = " dB"}},
        {"Width"},
        {"Output"}}}},
    {"Shaper", {{{"Drive"}, {"Shape"}, {"Bias"}, {"Tone"}, {"Width"}, {"Output"}}}},
    {"Stereo", {{
        {"Width", {.curve = SCALED, .scale = 200}, {.style = FIXED, .unit = "%"}},
        {"Pan", {.curve = BIPOLAR}, PAN_TEXT},
        {"Mono Bass", {.curve = LINEAR, .scale = 260, .offset = 40}, {.style = HZ_OR_OFF, .splits = {0.02f}}},
        {"Side Tone", {.curve = BIPOLAR, .scale = 9}, {.style = SIGNED, .decimals = 1, .unit = " dB"}},
        {"Side Delay", {.curve = BIPOLAR}, PAN_TEXT},
        {"Rotate", {.curve = BIPOLAR, .scale = 45}, {.style = SIGNED, .unit = "°"}}}}},
    {"Filter", {{
        {"Cutoff", {.curve = POWER, .scale = 20, .base = 1000}, HZ_TEXT},
        {"Resonance"},
        {"LP>BP>HP", {.curve = SCALED, .scale = 4, .whole = true}, {.style = NAMES, .names = MODES}},
        {"LFO Depth", {.curve = BIPOLAR, .scale = 3}, {.style = SIGNED, .decimals = 1, .unit = " oct"}},
        // The effect sweeps at 0.05 x 200^e Hz (rack_filters.cpp).
        {"LFO Rate", {.curve = POWER, .scale = 0.05f, .base = 100},
         {.style = FIXED, .decimals = 2, .unit = " Hz"}},
        {"Env Follow", {.curve = BIPOLAR, .scale = 4}, {.style = SIGNED, .decimals = 1, .unit = " oct"}}}}},
    {"Auto-Wah", {{
        {"Sensitivity"},
        {"Range"},
        {"Resonance"},
        {"Attack", {.curve = POWER, .scale = 0.0003f, .base = 100},
         {.style = FIXED, .decimals = 1, .unit = " ms",
          .shown = KnobValue{.curve = POWER, .scale = 0.3f, .base = 100}}},
        {"Release", {.curve = POWER, .scale = 0.012f, .base = 100},
         {.style = FIXED, .unit = " ms", .shown = KnobValue{.curve = POWER, .scale = 12, .base = 100}}},
        {"Mode", {.curve = SCALED, .scale = 4, .whole = true}, {.style = NAMES, .names = MODES}}}}},
    {"Gain", {{
        {"Gain", {.curve = LINEAR, .scale = 48, .offset = -24},
         {.style = SIGNED, .decimals = 1, .unit = " dB"}},
        {"Pan", {.curve = BIPOLAR}, PAN_TEXT},
        {"Polarity", {}, {.style = SWITCH_ABOVE, .splits = {0.5f}, .names = POLARITY}},
        {"Width"},
        {"Tone"},
        {"Mono / Swap", {}, {.style = THREE_WAY, .splits = {0.33f, 0.67f}, .names = CHANNELS}}}}},
    {"Tremolo", {{
        {"Rate", {}, DIVISION_TEXT},
        {"Depth"},
        {"Stereo"},
        {"Shape", {}, SHAPE_TEXT},
        {"Offset", {.curve = BIPOLAR, .scale = 0.5f},
         {.style = SIGNED, .unit = "°", .display = 360}},  // turns
        {"Tone"}}}},
    {"Stutter", {{
        {"Length", {}, DIVISION_TEXT},
        {"Decay"},
        {"HOLD", {}, {.style = SWITCH_ABOVE, .splits = {0.5f}, .names = HOLD}},
        {"Pitch", {.curve = BIPOLAR, .scale = 3}, {.style = SIGNED, .decimals = 1, .unit = " st / repeat"}},
        {"Tone"},
        {"Width"}}}},
    {"Sidechain", {{
        {"Amount", {.curve = SCALED, .scale = 36}, {.style = FIXED, .prefix = "-", .unit = " dB"}},
        {"Release", {.curve = SQUARED, .scale = 0.8f, .offset = 0.01f},
         {.style = FIXED, .unit = " ms", .display = 1000}},
        {"Source", {}, {.style = SWITCH_FROM, .splits = {0.5f}, .names = SOURCE}},
        {"Attack", {.curve = POWER, .scale = 0.0001f, .base = 100},
         {.style = FIXED, .decimals = 1, .unit = " ms",
          .shown = KnobValue{.curve = POWER, .scale = 0.1f, .base = 100}}},
        {"Pump Note", {.curve = SCALED, .scale = 12, .whole = true}, {.style = PUMP_NOTE}},
        {"Width"}}}},
    {"OTT Multiband", {{
        {"Depth"},
        {"Time", {.curve = LINEAR, .scale = 400, .offset = 40}, {.style = FIXED, .unit = " ms"}},
        {"Upward"},
        {"Low Split", {.curve = POWER, .scale = 40, .base = 9}, {.style = FIXED, .unit = " Hz"}},
        {"High Split", {.curve = POWER, .scale = 790, .base = 10}, HZ_TEXT},
        {"Output"}}}},
    {"Compressor", {{
        {"Amount"},
        {"Release", {.curve = SQUARED, .scale = 600, .offset = 30}, {.style = FIXED, .unit = " ms"}},
        {"Style", {.curve = SCALED, .scale = 3, .whole = true}, {.style = COMP_STYLE}},
        {"Attack", {.curve = BIPOLAR_OCTAVES, .base = 2}, {.style = FIXED, .decimals = 2, .prefix = "x"}},
        {"Knee", {.curve = OCTAVES, .scale = 1.5f, .base = 4},
         {.style = FIXED, .decimals = 1, .unit = " dB"}},
        {"Output"}}}},
    {"Chorus", {{
        {"Rate", {.curve = POWER, .scale = 0.1f, .base = 50}, {.style = FIXED, .decimals = 2, .unit = " Hz"}},
        {"Depth"},
        {"Width"},
        {"Voices", {.curve = LINEAR, .scale = 4, .offset = 1, .whole = true}, {.style = FIXED}},
        {"Tone"},
        {"Delay", {.curve = OCTAVES, .scale = 0.00175f, .base = 4},
         {.style = FIXED, .decimals = 1, .unit = " ms",
          .shown = KnobValue{.curve = OCTAVES, .scale = 1.75f, .base = 4}}}}}},
    {"Phaser", {{
        {"Rate", {.curve = POWER, .scale = 0.05f, .base = 100},
         {.style = FIXED, .decimals = 2, .unit = " Hz"}},
        {"Depth"},
        {"Feedback", {.curve = BIPOLAR, .scale = 0.85f},
         {.style = SIGNED, .unit = "%", .shown = KnobValue{.curve = BIPOLAR, .scale = 85}}},
        {"Stages", {.curve = SCALED, .scale = 4, .whole = true, .steps = PHASER_STAGES}, {.style = FIXED}},
        {"Stereo", {.curve = SCALED, .scale = 0.24f},
         {.style = FIXED, .unit = "°", .display = 0.48f,
          .shown = KnobValue{.curve = SCALED, .scale = 180}}},  // turns
        {"Center", {.curve = OCTAVES, .scale = 75, .base = 4}, {.style = FIXED, .unit = " Hz"}}}}},
    {"Rotary Speaker", {{
        {"Speed", {.curve = POWER, .scale = 0.8f, .base = 8.5f},
         {.style = ROTARY_SPEED, .decimals = 1, .splits = {0.34f, 0.67f}}},
        {"Depth"},
        {"Drive"},
        {"Horn / Drum", {}, {.style = TWO_SIDED, .unit = "%", .names = HORN_DRUM}},
        {"Mic Distance", {.curve = SCALED, .scale = 2}, {.style = FIXED, .decimals = 2, .prefix = "x"}},
        {"Ramp", {.curve = BIPOLAR_OCTAVES, .base = 2}, {.style = FIXED, .decimals = 2, .prefix = "x"}}}}},
    {"Vocoder", {{
        {"Carrier", {}, {.style = VOCODER_CARRIER}},
        {"Chord", {.curve = SCALED, .scale = 5, .whole = true}, {.style = VOCODER_CHORD}},
        {"Tone"},
        {"Bands", {.curve = SCALED, .scale = 4, .whole = true, .steps = VOCODER_BANDS},
         {.style = FIXED, .unit = " bands"}},
        {"Formant", {.curve = BIPOLAR, .scale = 12, .whole = true}, {.style = SIGNED, .unit = " st"}},
        {"Sibilance"}}}},
    {"Granular", {{
        {"Grain Size", {.curve = POWER, .scale = 20, .base = 20}, {.style = FIXED, .unit = " ms"}},
        {"Spray"},
        {"Pitch", {.curve = LINEAR, .scale = 24, .offset = -12, .whole = true},
         {.style = SIGNED, .unit = " st"}},
        {"Density", {.curve = BIPOLAR_OCTAVES, .base = 2}, {.style = FIXED, .decimals = 2, .prefix = "x"}},
        {"Direction", {}, {.style = GRAIN_DIRECTION}},
        {"Width", {.curve = SCALED, .scale = 2}, {.style = FIXED, .decimals = 2, .prefix = "x"}}}}},
    {"Vinyl & Tape Age", {{
        {"Crackle"},
        {"Wow & Flutter"},
        {"Age"},
        {"Speed", {.curve = BIPOLAR}, {.style = SIGNED, .decimals = 2, .unit = " st"}},
        {"Width"},
        {"Hiss", {.curve = SCALED, .scale = 2}, {.style = FIXED, .decimals = 2, .prefix = "x"}}}}},
}};
// clang-format on

}  // namespace rack_catalogue

inline constexpr const auto& RACK_CATALOGUE = rack_catalogue::TABLE;

// Every row carries what its style reads: the names a choice picks among, a whole value where a
// list is indexed.
consteval bool rack_catalogue_rows_complete() {
    for (const RackEffect& e : RACK_CATALOGUE) {
        for (const RackKnob& k : e.knobs) {
            const std::size_t names = k.text.names.size();
            switch (k.text.style) {
                case KnobStyle::SWITCH_ABOVE:
                case KnobStyle::SWITCH_FROM:
                    if (names != 2) return false;
                    break;
                case KnobStyle::THREE_WAY:
                case KnobStyle::TWO_SIDED:
                case KnobStyle::CENTRED:
                    if (names != 3) return false;
                    break;
                case KnobStyle::NAMES:
                    if (names == 0 || !k.value.whole) return false;
                    break;
                case KnobStyle::PUMP_NOTE:
                case KnobStyle::COMP_STYLE:
                case KnobStyle::VOCODER_CHORD:
                    if (!k.value.whole) return false;
                    break;
                default:
                    break;
            }
            if (!k.value.steps.empty() && !k.value.whole) return false;
        }
    }
    return true;
}
static_assert(rack_catalogue_rows_complete());

// The row of knob `knob` of effect `effect`, found when compiled. [thread-safe]
consteval const RackKnob& rack_knob(std::string_view effect, std::string_view knob) {
    for (const RackEffect& e : RACK_CATALOGUE)
        if (e.name == effect)
            for (const RackKnob& k : e.knobs)
                if (k.name == knob) return k;
    throw "no such knob in the rack catalogue";
}

// The value of curve `c` at knob position v in [0, 1]. [thread-safe]
[[gnu::always_inline]] inline float knob_curve_value(const KnobValue& c, float v) noexcept {
    float x = v;
    switch (c.curve) {
        case KnobCurve::POSITION:
            break;
        case KnobCurve::SCALED:
            x = c.scale * v;
            break;
        case KnobCurve::LINEAR:
            x = c.scale * v + c.offset;
            break;
        case KnobCurve::SQUARED:
            x = c.scale * v * v + c.offset;
            break;
        case KnobCurve::POWER:
            x = c.scale * std::pow(c.base, v);
            break;
        case KnobCurve::OCTAVES:
            x = c.scale * std::exp2(c.base * v);
            break;
        case KnobCurve::BIPOLAR:
            x = c.scale * knob_bipolar(v);
            break;
        case KnobCurve::BIPOLAR_OCTAVES:
            x = c.scale * std::exp2(c.base * knob_bipolar(v));
            break;
        case KnobCurve::SIGNED_SQUARE:
            x = std::fabs(2.0f * v - 1.0f) * (2.0f * v - 1.0f) * c.scale;
            break;
    }
    if (!c.whole) return x;
    const long n = std::lround(x);
    if (c.steps.empty()) return static_cast<float>(n);
    return c.steps[std::min(static_cast<std::size_t>(n), c.steps.size() - 1)];
}

// The value knob `k` stands for at position v in [0, 1]: what its effect takes. [thread-safe]
[[gnu::always_inline]] inline float rack_knob_value(const RackKnob& k, float v) noexcept {
    return knob_curve_value(k.value, v);
}

// A whole-valued knob's value as an index into a list of `size`, the last for any beyond. [thread-safe]
[[gnu::always_inline]] inline std::size_t rack_knob_index(const RackKnob& k, float v,
                                                          std::size_t size) noexcept {
    return std::min(static_cast<std::size_t>(rack_knob_value(k, v)), size - 1);
}

// Which of a SWITCH_* or THREE_WAY knob's names its position picks. [thread-safe]
[[gnu::always_inline]] inline std::size_t rack_knob_choice(const RackKnob& k, float v) noexcept {
    const KnobText& t = k.text;
    switch (t.style) {
        case KnobStyle::SWITCH_ABOVE:
            return v > t.splits[0] ? 1 : 0;
        case KnobStyle::SWITCH_FROM:
            return v >= t.splits[0] ? 1 : 0;
        case KnobStyle::THREE_WAY:
            return v < t.splits[0] ? 0 : v > t.splits[1] ? 2 : 1;
        default:
            return 0;
    }
}

}  // namespace keld
