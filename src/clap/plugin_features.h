// Feature words for clap_plugin_descriptor::features.
#pragma once

namespace clap {

// Main kind: one of these comes first.
inline constexpr char PLUGIN_FEATURE_INSTRUMENT[] = "instrument";
// A stereo compressor's array would read "audio-effect", "compressor", "stereo", then a null
// pointer. The null ends the list, since clap_plugin_descriptor holds no count.
inline constexpr char PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
inline constexpr char PLUGIN_FEATURE_NOTE_EFFECT[] = "note-effect";
inline constexpr char PLUGIN_FEATURE_NOTE_DETECTOR[] = "note-detector";
inline constexpr char PLUGIN_FEATURE_ANALYZER[] = "analyzer";

// Categories.
inline constexpr char PLUGIN_FEATURE_FILTER[] = "filter";
inline constexpr char PLUGIN_FEATURE_PHASER[] = "phaser";
inline constexpr char PLUGIN_FEATURE_EQUALIZER[] = "equalizer";
// The text is what the host reads, not the constant's name, and the two differ here: the word has
// a hyphen that DEESSER lacks.
inline constexpr char PLUGIN_FEATURE_DEESSER[] = "de-esser";
inline constexpr char PLUGIN_FEATURE_PHASE_VOCODER[] = "phase-vocoder";
inline constexpr char PLUGIN_FEATURE_GRANULAR[] = "granular";
inline constexpr char PLUGIN_FEATURE_FREQUENCY_SHIFTER[] = "frequency-shifter";
inline constexpr char PLUGIN_FEATURE_PITCH_SHIFTER[] = "pitch-shifter";
inline constexpr char PLUGIN_FEATURE_DISTORTION[] = "distortion";
inline constexpr char PLUGIN_FEATURE_TRANSIENT_SHAPER[] = "transient-shaper";
inline constexpr char PLUGIN_FEATURE_COMPRESSOR[] = "compressor";
inline constexpr char PLUGIN_FEATURE_EXPANDER[] = "expander";
inline constexpr char PLUGIN_FEATURE_GATE[] = "gate";
inline constexpr char PLUGIN_FEATURE_LIMITER[] = "limiter";
inline constexpr char PLUGIN_FEATURE_FLANGER[] = "flanger";
inline constexpr char PLUGIN_FEATURE_CHORUS[] = "chorus";
inline constexpr char PLUGIN_FEATURE_DELAY[] = "delay";
inline constexpr char PLUGIN_FEATURE_REVERB[] = "reverb";
inline constexpr char PLUGIN_FEATURE_TREMOLO[] = "tremolo";
inline constexpr char PLUGIN_FEATURE_GLITCH[] = "glitch";
inline constexpr char PLUGIN_FEATURE_UTILITY[] = "utility";
inline constexpr char PLUGIN_FEATURE_PITCH_CORRECTION[] = "pitch-correction";
inline constexpr char PLUGIN_FEATURE_RESTORATION[] = "restoration";
inline constexpr char PLUGIN_FEATURE_MULTI_EFFECTS[] = "multi-effects";
inline constexpr char PLUGIN_FEATURE_MIXING[] = "mixing";
inline constexpr char PLUGIN_FEATURE_MASTERING[] = "mastering";

// Audio capabilities.
inline constexpr char PLUGIN_FEATURE_MONO[] = "mono";
// Same text as PORT_STEREO in ext/audio_ports.h but a different use: this word describes the
// plug-in as a whole in its descriptor, while the port constant goes in
// clap_audio_port_info::port_type and describes one port.
inline constexpr char PLUGIN_FEATURE_STEREO[] = "stereo";
inline constexpr char PLUGIN_FEATURE_SURROUND[] = "surround";
// Like the other words, this is an inline constexpr array with static storage, so a features array
// can point straight at it and the pointer stays valid until deinit, as the descriptor requires.
inline constexpr char PLUGIN_FEATURE_AMBISONIC[] = "ambisonic";

}  // namespace clap
