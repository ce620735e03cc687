#pragma once
// The engine's live voice analysis: the editor picks a point of the chain (input, sidechain or
// output) and a run number in the take recorder; the engine feeds that point's samples to its
// analyser and publishes the profile every quarter second of audio as the 52-value live vector.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "keld/stages/analysis/voice_analyzer.h"

namespace keld {

struct TakeRecorder;

namespace analysis_source {
inline constexpr std::uint8_t OFF = 0;
inline constexpr std::uint8_t INPUT = 1;      // the input pair after the input gain
inline constexpr std::uint8_t SIDECHAIN = 2;  // the sidechain pair, while one is connected
inline constexpr std::uint8_t OUTPUT = 3;     // the output after the mid/side stage
}  // namespace analysis_source

struct LiveAnalysis {
    VoiceAnalyzer analyzer;
    std::uint8_t source = analysis_source::OFF;
    std::uint64_t generation = 0;
    std::uint64_t since_publish = 0;  // samples
    std::uint64_t publish_every = 1;  // trunc(0.25 x rate)
};

// For `rate`, off. [main-thread]
LiveAnalysis live_analysis_new(float rate) noexcept;

// Off, the analyser empty. [audio-thread]
void live_analysis_reset(LiveAnalysis& live) noexcept;

// Block start: takes the editor's source and run number; a change of either empties the analyser.
// Without a recorder the analysis is off. [audio-thread]
void live_analysis_begin(LiveAnalysis& live, const TakeRecorder* take) noexcept;

// One frame of the point `at`; ignored unless it is the chosen source. A non-finite frame is
// skipped: it would spoil the whole run. [audio-thread]
inline void live_analysis_feed(LiveAnalysis& live, std::uint8_t at, float left, float right) noexcept {
    if (live.source == at && std::isfinite(left + right)) analyzer_push(live.analyzer, left, right);
}

// Block end of `n` samples: once a quarter second has passed, the profile into the recorder's live
// values, then the change counter increased by one. [audio-thread]
void live_analysis_publish(LiveAnalysis& live, TakeRecorder& take, std::size_t n) noexcept;

}  // namespace keld
