#pragma once
// A LISTEN & DIAGNOSE run on the editor state: how far it got, its finish (the report and the
// fixes that wait for "fix it") and its cancel. The run is started by the dispatcher's "listen".
// No Dear ImGui here. [editor-thread] for everything below.

#include <optional>

#include "keld/records/voice_profile.h"

namespace keld {

struct EditorState;

// The profile of one whole publication of the live analysis, every value finite; none until the
// capture is ready (or while the values are being rewritten).
[[nodiscard]] std::optional<Profile> live_profile(const EditorState& state);

// Called every frame, whatever page is open: once the live analysis has published twice since the
// start and holds at least 8 s of voice, ends the run, stops the capture, replaces the pending
// fixes and appends the report to the chat log. Otherwise does nothing; a run has no time limit.
void finish_listen_diagnosis(EditorState& state);

// Ends the run without a report; the pending fixes stay. Appends "Listening cancelled.".
void cancel_listen_diagnosis(EditorState& state);

// The seconds of voice heard so far: 0 until the capture is ready (or while the values are being
// rewritten). Always finite.
[[nodiscard]] float listen_seconds(const EditorState& state);

}  // namespace keld
