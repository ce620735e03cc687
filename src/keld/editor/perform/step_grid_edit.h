#pragma once
// What the steps card of KELD ARP does to the grid, without drawing: the eight step patterns,
// the five rows and their resets, the five levels, the pitch buttons and drag, painting a row,
// the step count, and the frame's single write of a changed working copy. No drawing here.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "keld/editor/perform/arp_grid_field.h"

namespace keld {

struct EditorState;
class HostSetter;

struct ArpStepPattern {
    std::string_view name, pattern;
};
inline constexpr std::array<ArpStepPattern, 8> ARP_STEP_PATTERNS{{
    {"All On", "oooooooooooooooo"},
    {"Accents", "xoooxoooxoooxooo"},
    {"Off-Beat", ".x.x.x.x.x.x.x.x"},
    {"Skips", "x.ox.ox.x.ox.oxo"},
    {"Gallop", "xo.xo.xo.xo.xo.x"},
    {"Stutter End", "xoooxoooxoooxxxx"},
    {"Long Notes", "xtototototototot"},
    {"Octave Bounce", "xuoduoduoduoduod"},
}};

// The grid's rows, top to bottom.
enum class GridRow : std::uint8_t { On, Level, Pitch, Hold, Slide };
inline constexpr std::size_t GRID_ROW_COUNT = 5;
inline constexpr std::array<std::string_view, GRID_ROW_COUNT> GRID_ROW_NAMES{"ON", "LEVEL", "PITCH", "HOLD",
                                                                             "SLIDE"};

// A drag that copies one cell's new state along its row, kept while the button is held.
struct PaintStroke {
    bool active = false;
    GridRow row = GridRow::On;
    float value = 0.0f;
};

// [SECTION] Levels: 0.2, 0.4, 0.6, 0.8, 1.0 are levels 1 to 5 (5 = accent). [thread-safe]

inline constexpr float LEVEL_STEP = 0.2f;
inline constexpr float LEVEL_NEAR = 0.11f;   // a level this close counts as that level
inline constexpr float LEVEL_FLOOR = 0.05f;  // the lowest point a level drag reads

// The first level 1..4 within 0.11 of `vel`, else 5.
[[nodiscard]] std::uint8_t arp_level_number(float vel) noexcept;
// The height share of a level drag (0 bottom, 1 top), kept in 0.05..1, to the nearest level (the
// lower one on a tie).
[[nodiscard]] float arp_level_snapped(float share) noexcept;
// The next level of an action press: levels 1 to 4 go one up, level 5 (near 1.0) to 0.2, any
// other value to 1.0.
[[nodiscard]] float arp_level_stepped(float vel) noexcept;

// [SECTION] Pitch: t = oct x 12 + semi semitones; every edit writes oct 0 and semi. [thread-safe]

inline constexpr float PITCH_DRAG_POINTS = 8.0f;  // drag points per semitone

[[nodiscard]] inline int arp_step_pitch(const ArpStep& s) noexcept {
    return s.oct * 12 + s.semi;
}
// "-" (also a right-click on the cell): one down, kept in -12..24.
[[nodiscard]] int arp_pitch_down(int t) noexcept;
// "+": one up, kept in -24..12.
[[nodiscard]] int arp_pitch_up(int t) noexcept;
// A vertical drag on the cell's middle: `remainder` (points, up positive) already holds this
// frame's movement. Each whole 8 points is one semitone, kept in -12..12; what is left of the
// remainder is returned with the new pitch (the pitch unchanged while under 8 points).
struct PitchDrag {
    int pitch = 0;
    float remainder = 0.0f;
};
[[nodiscard]] PitchDrag arp_pitch_drag(int t, float remainder) noexcept;
// oct 0 and semi = t.
void set_arp_step_pitch(ArpStep& step, int t) noexcept;

// [SECTION] Rows and painting [thread-safe]

// A row label's click: ON every step on, LEVEL every level 0.8, PITCH no offsets, HOLD and SLIDE
// every flag off, over all 32 steps.
void reset_grid_row(ArpGrid32& grid, GridRow row) noexcept;
// A cell passed by a stroke takes its value: flags on above 0.5, the level as it is, the pitch
// truncated and kept in -24..24 (octave 0).
void paint_cell(ArpStep& step, GridRow row, float value) noexcept;
// Flips the ON, HOLD or SLIDE flag of `row`; returns the new flag.
bool toggle_cell(ArpStep& step, GridRow row) noexcept;

// [SECTION] Writes [editor-thread]

// The step count "arpsn" as a whole number 1..32.
[[nodiscard]] int arp_step_count(const EditorState& state);
// "arpsn" set to `n` kept in 1..32: one undo step and one gesture; the grid is not touched.
void set_arp_step_count(HostSetter& setter, EditorState& state, int n);
// A step pattern's button: one undo step, its grid into "arp-grid", "arpsn" to its length.
void load_step_pattern(HostSetter& setter, EditorState& state, const ArpStepPattern& pattern);
// The end of a frame: when `working` differs from `start`, one undo step and the 32 steps into
// "arp-grid"; otherwise nothing. Returns whether it wrote.
bool commit_arp_grid(EditorState& state, const ArpGrid32& start, const ArpGrid32& working);

}  // namespace keld
