#pragma once
// Finding the song's key from what the audio side leaves in the shared state: the sidechain ring
// (the beat) and the pitch-class weights the tuner gathers from the voice.
//
// DETECT KEY listens for 10 seconds (gathering the sidechain's weights once per frame while a
// beat is heard), then sets Key and Scale with one undo step and offers up to two close
// alternatives for 30 seconds; a second click while listening cancels. It advances only in frames
// in which its button is drawn. AUTO KEY, while "autokey" is on, keeps a slowly decaying picture
// of the beat's pitch classes, estimates the key about every 2 seconds, and sets Key and Scale once
// the same key was heard clearly three times in a row. Neither adds latency.
//
// The audio side's weights are cleared through `pitch_classes_reset`, which the audio thread takes
// at the start of its next block; until it has, they read as zero here.
// [editor-thread]; the drawing functions inside an ImGui window.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/stages/analysis/key_detect.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr double KEY_DETECT_SECONDS = 10.0;
inline constexpr double KEY_RESULTS_SECONDS = 30.0;
inline constexpr std::size_t KEY_SPECTRUM_SIZE = 4096;
inline constexpr std::string_view KEY_DETECT_HINT =
    "Detect key: click, then play the beat (route it into ZT KELD's sidechain) and/or sing for 10 seconds. "
    "Sets Key and Scale; close alternatives show underneath. Analysis only: no latency. Click again to "
    "cancel.";

// "C" .. "B", with "m" for minor: "Am". [thread-safe]
[[nodiscard]] std::string short_key_text(const KeyCandidate& key);

// The weights of `samples` (KEY_SPECTRUM_SIZE, oldest first) through a Hann window and a
// 4096-point transform, at `sample_rate` (at least 8000 Hz). No allocation. [thread-safe]
[[nodiscard]] Chroma key_chroma_of_samples(std::span<const float> samples, float sample_rate) noexcept;
// The same of the newest 4096 sidechain samples in the shared state.
[[nodiscard]] Chroma key_spectrum_chroma(const EditorState& state) noexcept;

// The audio side's weights; zero while a clear is waiting for the audio thread.
[[nodiscard]] Chroma audio_key_weights(const EditorState& state) noexcept;
// Each source divided by its sum (a source summing to 0 or less counts as zeros), then added;
// none when the two sums together are not above 0. [thread-safe]
[[nodiscard]] std::optional<Chroma> combined_key_weights(const Chroma& audio, const Chroma& editor) noexcept;

// The button's caption at `now` (s): "LISTENING 7 · Am" while listening, else "DETECT KEY".
[[nodiscard]] std::string key_detect_label(const EditorState& state, double now);
// One frame of DETECT KEY at `now`, after a click or without one; `beat` is whether a beat is
// heard on the sidechain. No Dear ImGui.
void key_detect_step(HostSetter& setter, EditorState& state, double now, bool clicked, bool beat);
// Sets Key and Scale to `key` after one undo step, one gesture each. No Dear ImGui.
void set_key_and_scale(HostSetter& setter, EditorState& state, const KeyCandidate& key);
// Alternative `index` was clicked: its key is set, logged, and the alternatives are dropped.
void choose_key_alternative(HostSetter& setter, EditorState& state, std::size_t index);

// One frame of AUTO KEY at `now` (s); called by the main frame every frame. No Dear ImGui.
void auto_key_status(HostSetter& setter, EditorState& state, double now);
// AUTO KEY starts over: running weights zero, no key heard, count 0.
void auto_key_restart(EditorState& state) noexcept;

// DETECT KEY (118 x 28) at the layout's cursor, the alternatives row under it while it shows, and
// one frame of the flow on the toolkit's input clock.
void key_detect_panel(const Ui& ui, HostSetter& setter, EditorState& state);
// "or" and one 44 x 18 button per alternative, 4 points apart, at the layout's cursor.
void key_alternatives_row(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
