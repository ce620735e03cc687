#include "keld/stages/rack_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "keld/stages/rack_divisions.h"
#include "keld/stages/rack_tables.h"

namespace keld {

namespace {

std::string fixed(float x, int dp) {
    return fmt::format("{:.{}f}", x, dp);
}

std::string signed_text(float x, int dp) {
    return (x > 0.0f ? "+" : "") + fixed(x, dp);
}

std::string percent(float v) {
    return fixed(v * 100.0f, 0) + "%";
}

std::string pan_text(float x) {
    if (std::fabs(x) < 0.02f) return "C";
    return x >= 0.0f ? "R" + fixed(x * 100.0f, 0) : "L" + fixed(-x * 100.0f, 0);
}

std::string note_name(long n) {
    static constexpr std::array<std::string_view, 12> NAMES{"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};
    const long octave = n / 12 - 1;
    return fmt::format("{}{}", NAMES[static_cast<std::size_t>(((n % 12) + 12) % 12)], octave);
}

std::string signed_amount(float v) {
    if (std::fabs(v - 0.5f) < 0.01f) return "Off";
    return (v >= 0.5f ? "+" : "-") + fixed(std::min(std::fabs(2.0f * v - 1.0f) * 100.0f, 100.0f), 0) + "%";
}

// Texts with an "Off"-like centre and named sides, as in "Ping-pong 40%".
std::string two_sided(float v, float centre_band, std::string_view centre, std::string_view above,
                      std::string_view below, std::string_view unit) {
    if (std::fabs(v - 0.5f) < centre_band) return std::string(centre);
    if (v >= 0.5f) return fmt::format("{}{}{}", above, fixed((v - 0.5f) * 200.0f, 0), unit);
    return fmt::format("{}{}{}", below, fixed((0.5f - v) * 200.0f, 0), unit);
}

std::string shape_text(float v) {
    return v < 0.45f ? "Triangle" : v > 0.55f ? "Square" : "Sine";
}

std::string mode_text(float v) {
    static constexpr std::array<std::string_view, 5> MODES{"LP", "LP/BP", "BP", "BP/HP", "HP"};
    return std::string(MODES[static_cast<std::size_t>(std::lround(4.0f * v))]);
}

std::string division_name(float v) {
    return std::string(NOTE_DIVISION[division_beats(v).index].name);
}

std::string times(float x, int dp) {
    return "x" + fixed(x, dp);
}

std::string generic_text(GenericParamClass g, float v, float s) {
    switch (g) {
        case GenericParamClass::TONE:
            if (std::fabs(v - 0.5f) < 0.01f) return "Flat";
            return v >= 0.5f ? "Bright " + fixed((v - 0.5f) * 200.0f, 0)
                             : "Dark " + fixed((0.5f - v) * 200.0f, 0);
        case GenericParamClass::WIDTH:
            return fixed(v * 200.0f, 0) + "%";
        case GenericParamClass::OUTPUT:
            return signed_text(s * 12.0f, 1) + " dB";
        case GenericParamClass::NONE:
            break;
    }
    return percent(v);
}

// The text of a knob with a rule of its own, or nothing for the default.
std::optional<std::string> own_text(std::uint64_t kind, std::uint64_t slot, float v, float s) {
    const auto p = [](float base, float x) { return std::pow(base, x); };
    switch (kind * 8 + slot) {
        // 1 Flanger
        case 8 + 0:
            return fixed(0.05f * p(100, v), 2) + " Hz";
        case 8 + 2:
            return signed_text((2 * v - 1) * 95, 0) + "%";
        case 8 + 3:
            return fixed(v * 180, 0) + "°";
        case 8 + 4:
            return fixed(0.2f * p(2, 4 * v), 2) + " ms";
        // 2 Ring Mod
        case 16 + 0:
            return format_hz(20 * p(100, v));
        case 16 + 2:
            return fixed(4.9f * v + 0.1f, 1) + " Hz";
        case 16 + 3:
            return shape_text(v);
        case 16 + 4:
            return signed_text(s * 90, 0) + "°";
        // 3 Freq Shifter
        case 24 + 0:
            return signed_text(std::fabs(2 * v - 1) * (2 * v - 1) * 600, 0) + " Hz";
        case 24 + 5:
            return signed_amount(v);
        // 4 Comb Filter
        case 32 + 0:
            return format_hz(50 * p(100, v));
        case 32 + 1:
            return signed_text((2 * v - 1) * 95, 0) + "%";
        case 32 + 3:
            return signed_text(s * 100, 0) + " ct";
        // 5 Haas
        case 40 + 0:
            return fixed(40 * v, 1) + " ms";
        case 40 + 1:
            return v < 0.5f ? "Left" : "Right";
        case 40 + 3:
            return signed_text(s * 12, 1) + " dB";
        case 40 + 4:
            return pan_text(s);
        case 40 + 5:
            return signed_amount(v);
        // 6 Bitcrush
        case 48 + 0:
            return fixed(16 - 14 * v, 1) + " bits";
        case 48 + 1:
            return times(1 + 39 * v, 0);
        case 48 + 3:
            return signed_text(s * 18, 0) + " dB";
        // 7 Reverser
        case 56 + 0:
            return std::string(REVERSER_DIVISION[nearest_division(REVERSER_DIVISION, v)].name);
        case 56 + 5:
            return signed_amount(v);
        // 8 Tape Stop
        case 64 + 0:
            return fixed(2.9f * v + 0.1f, 2) + " s";
        case 64 + 1:
            return fixed(1.95f * v + 0.05f, 2) + " s";
        case 64 + 2:
            return v <= 0.5f ? "PLAY" : "STOPPED";
        case 64 + 3:
            if (std::fabs(v - 0.5f) < 0.02f) return "Even";
            return v >= 0.5f ? "Slow, then quick" : "Quick, then slow";
        // 9 Trance Gate
        case 72 + 0:
            return division_name(v);
        case 72 + 3:
            return fixed(0.2f * p(100, v), 1) + " ms";
        case 72 + 4:
            return signed_text(s * 90, 0) + "°";
        case 72 + 5:
            return signed_text(s * 50, 0) + "%";
        // 10 Transient Shaper
        case 80 + 0:
        case 80 + 1:
            return signed_text((2 * v - 1) * 100, 0) + "%";
        // 11 Resonator
        case 88 + 0:
            return note_name(std::lround(48 * v + 36));
        case 88 + 3:
            return signed_text(s * 100, 0) + " ct";
        case 88 + 5:
            return two_sided(v, 0.02f, "Off", "Fifth above ", "Octave below ", "%");
        // 12 Ladder Filter, 19 Filter
        case 96 + 0:
        case 152 + 0:
            return format_hz(20 * p(1000, v));
        case 96 + 3:
        case 152 + 3:
            return signed_text(s * 3, 1) + " oct";
        case 96 + 4:
        case 152 + 4:
            return fixed(0.05f * p(100, v), 2) + " Hz";
        case 96 + 5:
        case 152 + 5:
            return signed_text(s * 4, 1) + " oct";
        case 152 + 2:
            return mode_text(v);
        // 13 Formant Filter
        case 104 + 0: {
            static constexpr std::array<std::string_view, 9> VOWELS{"A",   "A-E", "E",   "E-I", "I",
                                                                    "I-O", "O",   "O-U", "U"};
            return std::string(VOWELS[static_cast<std::size_t>(std::lround(8 * v))]);
        }
        case 104 + 2:
            return times(0.7f * v + 0.7f, 2);
        case 104 + 3:
            return signed_text(s, 1) + " oct";
        case 104 + 4:
            return fixed(0.05f * p(100, v), 2) + " Hz";
        // 14 Pitch Shifter
        case 112 + 0:
            return signed_text(static_cast<float>(std::lround(48 * v - 24)), 0) + " st";
        case 112 + 1:
            return signed_text(100 * v - 50, 0) + " ct";
        case 112 + 3:
            return fixed(45 * p(2, s), 0) + " ms";
        case 112 + 5:
            return signed_amount(v);
        // 15 Dual Delay
        case 120 + 0:
        case 120 + 1:
            return division_name(v);
        case 120 + 4:
            return two_sided(v, 0.02f, "Straight", "Ping-pong ", "Mono ", "%");
        // 16 Phase Distortion
        case 128 + 3:
            return signed_text(s * 12, 0) + " dB";
        // 18 Stereo
        case 144 + 0:
            return fixed(v * 200, 0) + "%";
        case 144 + 1:
            return pan_text(2 * v - 1);
        case 144 + 2:
            return v < 0.02f ? std::string("Off") : format_hz(260 * v + 40);
        case 144 + 3:
            return signed_text(s * 9, 1) + " dB";
        case 144 + 4:
            return pan_text(s);
        case 144 + 5:
            return signed_text(s * 45, 0) + "°";
        // 20 Auto-Wah
        case 160 + 3:
            return fixed(0.3f * p(100, v), 1) + " ms";
        case 160 + 4:
            return fixed(12 * p(100, v), 0) + " ms";
        case 160 + 5:
            return mode_text(v);
        // 21 Gain
        case 168 + 0:
            return signed_text(48 * v - 24, 1) + " dB";
        case 168 + 1:
            return pan_text(2 * v - 1);
        case 168 + 2:
            return v > 0.5f ? "Inverted" : "Normal";
        case 168 + 5:
            return v < 0.33f ? "Mono" : v > 0.67f ? "Swap L/R" : "Normal";
        // 22 Tremolo
        case 176 + 0:
            return division_name(v);
        case 176 + 3:
            return shape_text(v);
        case 176 + 4:
            return signed_text(s * 180, 0) + "°";
        // 23 Stutter
        case 184 + 0:
            return division_name(v);
        case 184 + 2:
            return v > 0.5f ? "HOLDING" : "OFF";
        case 184 + 3:
            return signed_text(s * 3, 1) + " st / repeat";
        // 24 Sidechain
        case 192 + 0:
            return "-" + fixed(36 * v, 0) + " dB";
        case 192 + 1:
            return fixed((0.8f * v * v + 0.01f) * 1000, 0) + " ms";
        case 192 + 2:
            return v >= 0.5f ? "Pump (note)" : "Beat (SC)";
        case 192 + 3:
            return fixed(0.1f * p(100, v), 1) + " ms";
        case 192 + 4:
            return std::string(PUMP_NOTE[std::min<std::size_t>(std::lround(12 * v), 12)].name);
        // 25 OTT Multiband
        case 200 + 1:
            return fixed(400 * v + 40, 0) + " ms";
        case 200 + 3:
            return fixed(40 * p(9, v), 0) + " Hz";
        case 200 + 4:
            return format_hz(790 * p(10, v));
        // 26 Compressor
        case 208 + 1:
            return fixed(600 * v * v + 30, 0) + " ms";
        case 208 + 2:
            return std::string(COMP_STYLE[std::min<std::size_t>(std::lround(3 * v), 3)].name);
        case 208 + 3:
            return times(p(2, 2 * s), 2);
        case 208 + 4:
            return fixed(1.5f * p(2, 4 * v), 1) + " dB";
        // 27 Chorus
        case 216 + 0:
            return fixed(0.1f * p(50, v), 2) + " Hz";
        case 216 + 3:
            return fmt::format("{}", std::lround(4 * v + 1));
        case 216 + 5:
            return fixed(1.75f * p(2, 4 * v), 1) + " ms";
        // 28 Phaser
        case 224 + 0:
            return fixed(0.05f * p(100, v), 2) + " Hz";
        case 224 + 2:
            return signed_text((2 * v - 1) * 85, 0) + "%";
        case 224 + 3: {
            static constexpr std::array<int, 5> STAGES{2, 4, 6, 8, 12};
            return fmt::format("{}", STAGES[std::min<std::size_t>(std::lround(4 * v), 4)]);
        }
        case 224 + 4:
            return fixed(v * 180 * 0.48f, 0) + "°";
        case 224 + 5:
            return fixed(75 * p(2, 4 * v), 0) + " Hz";
        // 29 Rotary Speaker
        case 232 + 0: {
            const float h = 0.8f * p(8.5f, v);
            if (v < 0.34f) return "Slow " + fixed(h, 1) + " Hz";
            if (v >= 0.67f) return "Fast " + fixed(h, 1) + " Hz";
            return fixed(h, 1) + " Hz";
        }
        case 232 + 3:
            return two_sided(v, 0.02f, "Both", "Horn ", "Drum ", "%");
        case 232 + 4:
            return times(2 * v, 2);
        case 232 + 5:
            return times(p(2, 2 * s), 2);
        // 30 Vocoder
        case 240 + 0:
            if (v < 0.04f) return "Follows voice";
            return note_name(std::lround(std::max(v - 0.04f, 0.0f) / 0.96f * 36 + 36));
        case 240 + 1:
            return std::string(VOCODER_CHORD[std::min<std::size_t>(std::lround(5 * v), 5)].name);
        case 240 + 3: {
            static constexpr std::array<int, 5> BANDS{8, 12, 16, 24, 32};
            return fmt::format("{} bands", BANDS[std::min<std::size_t>(std::lround(4 * v), 4)]);
        }
        case 240 + 4:
            return signed_text(static_cast<float>(std::lround(12 * s)), 0) + " st";
        // 31 Granular
        case 248 + 0:
            return fixed(20 * p(20, v), 0) + " ms";
        case 248 + 2:
            return signed_text(static_cast<float>(std::lround(24 * v - 12)), 0) + " st";
        case 248 + 3:
            return times(p(2, 2 * s), 2);
        case 248 + 4:
            if (v >= 0.48f && v <= 0.52f) return "Forward";
            if (v > 0.52f) return "Mixed " + fixed((v - 0.5f) * 100, 0) + "%";
            return "Reverse " + fixed((0.5f - v) * 200, 0) + "%";
        case 248 + 5:
            return times(2 * v, 2);
        // 32 Vinyl & Tape Age
        case 256 + 3:
            return signed_text(s, 2) + " st";
        case 256 + 5:
            return times(2 * v, 2);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string format_hz(float hz) {
    if (hz < 1000.0f) return fixed(hz, 0) + " Hz";
    return fixed(hz / 1000.0f, 1) + "k";
}

std::string rack_param_text(std::uint64_t kind, std::uint64_t slot, float value) {
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    const float s = std::clamp(2.0f * v - 1.0f, -1.0f, 1.0f);
    if (kind > 32 || slot > 5) return percent(v);
    if (slot >= 3 && GENERIC_PARAM_CLASS[kind][slot - 3] != GenericParamClass::NONE)
        return generic_text(GENERIC_PARAM_CLASS[kind][slot - 3], v, s);
    if (auto own = own_text(kind, slot, v, s)) return *own;
    return percent(v);
}

}  // namespace keld
