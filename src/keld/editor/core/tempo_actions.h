#pragma once
// What the TEMPO popup does, without drawing: DAW and OWN, tap tempo, half and double time, the
// button's caption and the hover hints. The own tempo ("tmpbpm", 40..240 BPM) and the choice
// ("tmpown") are parameters; every write is one complete host gesture and none records an undo
// step. [editor-thread] for everything below.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr float MIN_OWN_TEMPO = 40.0f;
inline constexpr float MAX_OWN_TEMPO = 240.0f;
inline constexpr float UNTOUCHED_OWN_TEMPO = 120.0f;  // the default of "tmpbpm"
// A pause this long (s) between taps starts a new count.
inline constexpr double TAP_RESET_S = 2.5;

// Records a tap at `now` (s) in `tap_times` after dropping taps TAP_RESET_S old or older; the
// average interval (s) between the taps in the window once it spans `min_intervals` or more.
[[nodiscard]] std::optional<double> tap_interval(std::vector<double>& tap_times, double now,
                                                 std::size_t min_intervals);

// A tap (see tap_interval); from the third tap in the window, the tempo of the average interval,
// clamped to 40..240.
[[nodiscard]] std::optional<float> tap_tempo(std::vector<double>& tap_times, double now);

// The tempo the own tempo should take before OWN is switched on: the host tempo (clamped) when
// the own tempo is still its untouched 120.0 and the host tempo is above 1; else none.
[[nodiscard]] std::optional<float> tempo_before_own(float own_tempo, float host_tempo) noexcept;

// Host tempo as shown: 120 when the audio side has published none (or nothing usable) yet.
[[nodiscard]] float host_tempo(const EditorState& state) noexcept;
// The tempo synced effects follow: the own tempo while OWN is on, else the host's.
[[nodiscard]] float shown_tempo(const EditorState& state) noexcept;
[[nodiscard]] bool own_tempo_on(const EditorState& state) noexcept;

// The clicks.
void tempo_daw_click(EditorState& state, HostSetter& setter);
void tempo_own_click(EditorState& state, HostSetter& setter);
void tempo_tap_click(EditorState& state, HostSetter& setter, double now);
// ½× (0.5) and 2× (2): from the tempo in use, clamped, then OWN on.
void tempo_factor_click(EditorState& state, HostSetter& setter, float factor);

// "120.0 BPM · DAW" / "OWN".
[[nodiscard]] std::string tempo_button_caption(const EditorState& state);
[[nodiscard]] std::string tempo_button_hint(const EditorState& state);

}  // namespace keld
