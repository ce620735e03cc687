#pragma once
// What the editor shows for the rack: the catalogue's names and every knob's value text. Pure.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct RackEffect {
    std::string_view name;
    std::array<std::string_view, 6> params;  // knobs a .. f
};

inline constexpr std::array<RackEffect, 33> RACK_CATALOGUE{{
    {"Empty", {}},
    {"Flanger", {"Rate", "Depth", "Feedback", "Stereo", "Manual", "Tone"}},
    {"Ring Mod", {"Freq", "LFO Depth", "LFO Rate", "Shape", "Stereo", "Tone"}},
    {"Freq Shifter", {"Shift", "Feedback", "Spread", "Tone", "Width", "Echo"}},
    {"Comb Filter", {"Freq", "Feedback", "Damping", "Stereo", "Tone", "Width"}},
    {"Haas", {"Delay", "Side", "Tone", "Side Level", "Pan", "Feedback"}},
    {"Bitcrush", {"Bits", "Downsample", "Tone", "Drive", "Width", "Output"}},
    {"Reverser", {"Length", "Smooth", "-", "Tone", "Width", "Feedback"}},
    {"Tape Stop", {"Stop Time", "Start Time", "STOP", "Curve", "Width", "Tone"}},
    {"Trance Gate", {"Rate", "Length", "Depth", "Smooth", "Stereo", "Swing"}},
    {"Transient Shaper", {"Attack", "Sustain", "Speed", "Output", "Width", "Tone"}},
    {"Resonator", {"Note", "Decay", "Brightness", "Stereo", "Width", "Harmonic"}},
    {"Ladder Filter", {"Cutoff", "Resonance", "Drive", "LFO Depth", "LFO Rate", "Env Follow"}},
    {"Formant Filter", {"Vowel", "Resonance", "Shift", "LFO Depth", "LFO Rate", "Width"}},
    {"Pitch Shifter", {"Semitones", "Fine", "Spread", "Window", "Width", "Feedback"}},
    {"Dual Delay", {"Time L", "Time R", "Feedback", "Tone", "Cross", "Width"}},
    {"Phase Distortion", {"Amount", "Tone", "Bias", "Drive", "Width", "Output"}},
    {"Shaper", {"Drive", "Shape", "Bias", "Tone", "Width", "Output"}},
    {"Stereo", {"Width", "Pan", "Mono Bass", "Side Tone", "Side Delay", "Rotate"}},
    {"Filter", {"Cutoff", "Resonance", "LP>BP>HP", "LFO Depth", "LFO Rate", "Env Follow"}},
    {"Auto-Wah", {"Sensitivity", "Range", "Resonance", "Attack", "Release", "Mode"}},
    {"Gain", {"Gain", "Pan", "Polarity", "Width", "Tone", "Mono / Swap"}},
    {"Tremolo", {"Rate", "Depth", "Stereo", "Shape", "Offset", "Tone"}},
    {"Stutter", {"Length", "Decay", "HOLD", "Pitch", "Tone", "Width"}},
    {"Sidechain", {"Amount", "Release", "Source", "Attack", "Pump Note", "Width"}},
    {"OTT Multiband", {"Depth", "Time", "Upward", "Low Split", "High Split", "Output"}},
    {"Compressor", {"Amount", "Release", "Style", "Attack", "Knee", "Output"}},
    {"Chorus", {"Rate", "Depth", "Width", "Voices", "Tone", "Delay"}},
    {"Phaser", {"Rate", "Depth", "Feedback", "Stages", "Stereo", "Center"}},
    {"Rotary Speaker", {"Speed", "Depth", "Drive", "Horn / Drum", "Mic Distance", "Ramp"}},
    {"Vocoder", {"Carrier", "Chord", "Tone", "Bands", "Formant", "Sibilance"}},
    {"Granular", {"Grain Size", "Spray", "Pitch", "Density", "Direction", "Width"}},
    {"Vinyl & Tape Age", {"Crackle", "Wow & Flutter", "Age", "Speed", "Width", "Hiss"}},
}};

// Frequency text: "440 Hz" below 1000, else "1.2k". [thread-safe]
std::string format_hz(float hz);

// Value text of knob `slot` (0 .. 5 for a .. f) of effect `kind`; kinds and knobs without a rule of
// their own show the percentage. [thread-safe]
std::string rack_param_text(std::uint64_t kind, std::uint64_t slot, float value);

}  // namespace keld
