#pragma once
// The rules that keep the doubles in step, and the doubles' filter response. FOLLOW: a double's
// delay moves its distance on the stage (farther for a longer delay). MIRROR: while "dbl-mirror"
// is on, doubles 1 & 2 and 3 & 4 move as mirror images. Both compare and copy the values as set
// (without modulation), push no undo step, and run every frame from the DOUBLER tab.
// [editor-thread] unless noted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "keld/editor/core/param_ref.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t DOUBLE_COUNT = 4;

// One double as the mirror rule sees it: pan, detune, gain, behind (0 / 1), front / back, height,
// delay, depth.
using DoubleValues = std::array<float, 8>;
using DoubleSnapshot = std::array<DoubleValues, DOUBLE_COUNT>;

// The four doubles' values as set; NaN for a parameter the set lacks.
[[nodiscard]] DoubleSnapshot double_snapshot(const EditorState& state);

// The mirror image of double `source` (0..3) written into `target` from the snapshot: pan and
// detune negated, gain, front / back, height, delay and depth copied, behind when the source's is
// above 0.5; one gesture each, no undo step.
void set_double_voice(const EditorState& state, const DoubleSnapshot& snapshot, HostSetter& setter,
                      std::size_t source, std::size_t target);

// The follow rule over the four doubles, with its memory of (delay, front / back) per double in
// the toolkit's per-id memory. Needs an ImGui frame.
void doubler_follow_rule(HostSetter& setter, EditorState& state);

// The mirror rule: propagates when MIRROR is on, the user is acting (or a value entry is open), a
// previous snapshot exists and MIRROR was not clicked this frame; always stores this frame's
// snapshot afterwards.
void doubler_mirror_rule(HostSetter& setter, EditorState& state, bool user_acting, bool mirror_clicked);

// The front / back (whole numbers, -100..100) the follow rule gives a double with this delay (ms)
// and pan (-100..100); a double behind the line (front / back below -0.5) stays behind.
// [thread-safe]
[[nodiscard]] float follow_front_back(float delay_ms, float pan, float front_back) noexcept;

// The doubles' low and high cut at `hz`: linear magnitude. Slopes 0..3 (6, 12, 24, 48 dB per
// octave), cutoffs in Hz, resonances 0..1. [thread-safe]
struct DoublerFilter {
    std::uint64_t low_slope = 0, high_slope = 0;
    float low_hz = 20.0f, high_hz = 20000.0f;
    float low_resonance = 0.0f, high_resonance = 0.0f;
};
[[nodiscard]] float doubler_filter_gain(const DoublerFilter& filter, float hz) noexcept;

// The tone panel's picture of the doubles' input: band levels (dB) between the edges of
// `doubler_spectrum_edges`, each drawn at its band's middle (geometric) frequency relative to the
// loudest band, no lower than -48 dB, as heard before ("raw") and after ("kept") the filter.
inline constexpr std::size_t DOUBLER_SPECTRUM_BANDS = 72;
struct DoublerSpectrumPoint {
    float hz = 0.0f, raw_db = 0.0f, kept_db = 0.0f;
};
// The 73 band edges, 20 Hz to 20 kHz. [thread-safe]
[[nodiscard]] std::span<const float> doubler_spectrum_edges();
// The points into `out` (cleared); none while the loudest band is at or below -90 dB, when the
// voice is too quiet to show. [thread-safe]
void doubler_spectrum_points(std::span<const float> band_db, const DoublerFilter& filter,
                             std::vector<DoublerSpectrumPoint>& out);

}  // namespace keld
