#pragma once
// The match EQ at the end of the EQ tab's REFERENCE MATCH row: 10-second captures of a reference
// from the sidechain (REF (SC)) and of the vocal (MY VOCAL), each measured at the frequencies of
// EQ bands 2 to 11, and APPLY MATCH, which moves each of those bands halfway toward the
// reference's tonal balance (held within +-6 dB). A REFERENCE MATCH file ("match-ref") stands in
// for a missing reference, a YOUR VOCAL or LISTEN profile for a missing vocal. The capture
// advances only in frames in which the row is drawn; it keeps its measurements in the editor
// state and allocates nothing per frame.
// [editor-thread]; the drawing functions inside an ImGui window.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;
class HostSetter;
struct Profile;

inline constexpr std::size_t MATCH_BANDS = 10;  // EQ bands 2 .. 11
inline constexpr double MATCH_CAPTURE_SECONDS = 10.0;
inline constexpr std::size_t MATCH_REF_FFT = 2048;

// sqrt(re^2 + im^2) of bins [a, b) into `out` (from its start; as many as fit). [thread-safe]
void spectrum_magnitude(std::span<const float> re, std::span<const float> im, std::size_t a, std::size_t b,
                        std::span<float> out) noexcept;

// The current frequencies of EQ bands 2 .. 11.
[[nodiscard]] std::array<float, MATCH_BANDS> match_band_freqs(const EditorState& state);
// One frame of the capture at `now` (s): a measurement while one runs, or its end (stored, or
// refused with a log line) at the first frame at or after its end. No Dear ImGui.
void match_capture_step(EditorState& state, double now);
// A click on REF (SC) (`vocal` false) or MY VOCAL at `now`: stops the running capture of that
// kind, starts one when none runs, and does nothing while the other kind counts.
void match_capture_clicked(EditorState& state, double now, bool vocal);

// The levels APPLY MATCH would use, or none.
[[nodiscard]] std::optional<std::vector<float>> match_reference_levels(const EditorState& state);
[[nodiscard]] std::optional<std::vector<float>> match_vocal_levels(const EditorState& state);
// The hover line of APPLY MATCH (the status while it is not ready).
[[nodiscard]] std::string_view match_status(bool has_reference, bool has_vocal);
// APPLY MATCH: while ready, one undo step and every band moved; with the EQ locked nothing moves
// and the log says so; not ready, the status is logged. No Dear ImGui.
void apply_match(HostSetter& setter, EditorState& state);
// CLEAR: both captures forgotten and a running capture ended, silently.
void clear_match(EditorState& state) noexcept;

// The capture step, then the row of buttons across the available width.
void match_eq_capture_panel(const Ui& ui, HostSetter& setter, EditorState& state);

}  // namespace keld
