#pragma once
// Starting and ending a capture of the engine's live voice analysis, the one way every page does
// it: the editor picks the signal and bumps the restart count, so the engine always begins a new
// measurement, and trusts the published values only after two fresh publications. No Dear ImGui
// here. [editor-thread] for everything below.

#include <cstdint>

#include "keld/engine/live_analysis.h"

namespace keld {

struct EditorState;

// What the engine analyses (the codes of the shared cell).
enum class AnalysisMode : std::uint8_t {
    Off = analysis_source::OFF,
    RawInput = analysis_source::INPUT,       // the vocal before any processing
    Sidechain = analysis_source::SIDECHAIN,  // the sidechain pair
    ChainOutput = analysis_source::OUTPUT,   // the processed output of the whole chain
};

// The shared source := mode, the restart count + 1, then the editor's mode and start count.
void start_capture(EditorState& state, AnalysisMode mode);
// The same with mode Off: ends any capture.
void stop_capture(EditorState& state);
// A capture runs and the engine has published at least twice since it started.
[[nodiscard]] bool capture_ready(const EditorState& state);

}  // namespace keld
