#pragma once
// The take render seen from the editor: which sections the preview and the WAV hold, whether the
// last WAV is current, starting a render, playing the preview (PLAY, LISTEN) and what the take
// panel does first every frame. No drawing. [editor-thread]

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/section_order.h"

namespace keld {

struct EditorState;
struct KeldParams;
struct TakeStore;

// [SECTION] Output and capture point

// "pe-out": mode 0 vocal only (mask 0), 1 full chain (mask 0x3fff), 2 custom; mask = its low 14 bits.
struct TakeOutput {
    std::uint64_t mode = 0;
    std::uint64_t mask = 0;
    // 0, 0x3fff or the mask: what a render is told and what the panel compares frame to frame.
    [[nodiscard]] std::uint64_t value() const noexcept;
};
[[nodiscard]] TakeOutput take_output_mode(const KeldParams& params);

// The capture point's name for the AT menu by SectionId (an id above 13 names the arpeggiator).
[[nodiscard]] std::string_view take_section_name(std::uint8_t id) noexcept;
// "AFTER {name}" or "INPUT" (255).
[[nodiscard]] std::string capture_point_text(std::uint8_t point);

// The OUT rows' names whose bit is in `mask`, in tab order, joined with " + ".
[[nodiscard]] std::string output_sections_text(std::uint64_t mask);

// The sections before TUNE in the chain order; none when TUNE is first or missing.
[[nodiscard]] std::vector<SectionId> capture_points(const ChainOrder& order);

// "pe-capture-at" when it is one of `capture_points`, else 255.
[[nodiscard]] std::uint8_t effective_capture_point(const EditorState& state);

// [SECTION] The WAV

// What a render started now would be given, as one value (see take_fingerprint).
[[nodiscard]] std::uint64_t current_take_fingerprint(EditorState& state, TakeOutput out);

struct WavStatus {
    bool current = false;                       // the last WAV is what a render would give now
    std::optional<std::filesystem::path> last;  // the last WAV written, current or not
};
[[nodiscard]] WavStatus take_wav_status(EditorState& state, TakeOutput out);

// The take panel's status: "no take recorded yet", "take m:ss · {state}" (state "WAV ready",
// "edited since last WAV" or "not rendered"), or "take recorded at {point} · CAPTURE again for
// {point}" when the capture point changed since.
[[nodiscard]] std::string take_status_text(const TakeStore& store, std::uint8_t effective_point,
                                           const WavStatus& wav);

// [SECTION] Render and playback

// Starts one render (nothing while one runs): the settings at the take's tempo, the engine mode,
// the fingerprint, busy set, then the instance's render thread. A thread that cannot start
// leaves busy at 0 and posts a toast.
void start_take_render(EditorState& state, bool play_when_done);

// The LISTEN tool: plays the note from 50 ms before to 150 ms after, rendering first when the WAV
// is not current.
void listen_note(EditorState& state, float first_beat, float end_beat);

// Plays the preview from the pitch view's left edge, at most half a second before the take.
void play_preview_from_view(EditorState& state);

// Stops the preview.
void stop_take_playback(EditorState& state);

// First in the take panel every frame: readies the next 12 s of capture pages while capturing,
// stops playback when the output changed, posts a failed write's message, and plays a finished
// render that was asked to play.
void take_frame_start(EditorState& state);

}  // namespace keld
