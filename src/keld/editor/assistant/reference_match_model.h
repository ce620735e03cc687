#pragma once
// What the REFERENCE MATCH tab does, without drawing: the WAV job's start and hand-over, the
// reference as stored in "match-ref", the sidechain and vocal captures, when MATCH MY VOCAL runs,
// the Match EQ switch and FLAT, and the tab's layout, plot and label numbers. No Dear ImGui here.
// [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "keld/assistant/tone_match.h"
#include "keld/editor/core/control_response.h"
#include "keld/params/persisted_fields.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::string_view SIDECHAIN_REFERENCE = "Sidechain capture";
inline constexpr float SIDECHAIN_CAPTURE_SECONDS = 30.0f;
inline constexpr float VOCAL_CAPTURE_SECONDS = 15.0f;
inline constexpr float CAPTURE_MIN_SECONDS = 3.0f;

// [SECTION] The reference and the WAV job

// "match-ref" as stored, every value that is not finite (or absurdly large) at its default; none
// when there is none or its lock is broken.
[[nodiscard]] std::optional<MatchRef> stored_reference(const EditorState& state);

// OPEN WAV...: while no job runs, starts one and shows OPENING...; a job that cannot start
// clears OPENING... and says so in the status line. Ignored while a job runs.
void open_reference_wav(EditorState& state);

// Takes what the job handed over (nothing while the job holds the slot): a reference is stored
// and announced, a failure's text becomes the status, a cancel changes nothing but OPENING...
void collect_reference_job(EditorState& state);

// The start of every frame of the tab: the job's outcome collected, the reference read, and a
// capture that has heard enough ended. `asked`: a vocal capture ended, so the match is asked for.
struct ReferenceFrameStart {
    std::optional<MatchRef> reference;
    bool asked = false;
};
[[nodiscard]] ReferenceFrameStart reference_match_frame_start(EditorState& state);

// [SECTION] Captures

// A capture that has heard enough ends by itself: the sidechain's at 30 s of voice becomes the
// reference "Sidechain capture", the vocal's at 15 s becomes YOUR VOCAL. True when the vocal's
// ended (the match is asked for).
bool finish_reference_capture(EditorState& state, bool has_reference);

// FROM SIDECHAIN / STOP CAPTURE: starts the sidechain capture (replacing the vocal's), or stops
// it, keeping the reference from 3 s of voice.
void sidechain_capture_button(EditorState& state);

// LISTEN / STOP: starts the vocal capture (replacing the sidechain's), or stops it, keeping the
// vocal from 3 s of voice. True when a vocal was kept (the match is asked for).
bool vocal_capture_button(EditorState& state, bool has_reference);

// [SECTION] The match

// Runs MATCH MY VOCAL when both voices are there and it was clicked, asked for, or the reference
// is not the one last matched: the report becomes the status and an assistant line.
void decide_reference_match(HostSetter& setter, EditorState& state, const std::optional<MatchRef>& reference,
                            bool clicked, bool asked);

// MATCH EQ: ON/OFF: one gesture on "mt_on", no undo step.
void toggle_match_eq(HostSetter& setter, EditorState& state);
// FLAT: one undo step, then every Match EQ band to 0 dB, one gesture each.
void flatten_match_eq(HostSetter& setter, EditorState& state);

// The Match EQ as heard: each band's gain times Match Amount / 100 (main chain).
[[nodiscard]] std::array<float, MATCH_EQ_BANDS> match_eq_heard_gains(const EditorState& state);
// The Match EQ curve is drawn: "mt_on" is on and a heard band is above 0.05 dB either way.
[[nodiscard]] bool match_eq_curve_shown(const EditorState& state);

// [SECTION] Layout (points; the tab's body rectangle x, y, right, bottom)

struct ReferenceMatchLayout {
    float badge1 = 0, r1 = 0, r2 = 0, badge2 = 0, r3 = 0, r4 = 0, badge3 = 0, r5 = 0, r6 = 0;
    float status_top = 0;
    ControlRect plot;  // the comparison plot
    float under_plot = 0;
    float fader_width = 0;  // column width of the twelve band faders
};
[[nodiscard]] ReferenceMatchLayout reference_match_layout(const ControlRect& body);

// The plot's position of a frequency (50 Hz .. 16 kHz) and of a level (held to +-15 dB).
[[nodiscard]] float plot_x(const ControlRect& plot, float hz);
[[nodiscard]] float plot_y(const ControlRect& plot, float db);

// "100" .. "630" for the first five bands, then "1k" .. "14k".
[[nodiscard]] std::string match_band_label(std::size_t band);
// "+ Compression" while the part is on, "- Reverb" while off.
[[nodiscard]] std::string match_part_caption(std::size_t part, bool on);
// "{name} · {s} s of voice".
[[nodiscard]] std::string reference_line(const MatchRef& reference);

}  // namespace keld
