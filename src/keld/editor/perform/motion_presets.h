#pragma once
// The MOTION presets of the PERFORM page: ready-made movements of the morph dot (shape, tempo
// division, size and centre) and what choosing one does. No Dear ImGui here.
// [editor-thread] unless marked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keld {

struct EditorState;
class HostSetter;

struct MotionPreset {
    std::string_view name;
    std::uint8_t shape;     // "mphmot": 0 Off .. 6 Your Path
    std::uint8_t division;  // "mphdiv": 0 "4 Bars" .. 15 "1/32"
    float size;             // "mphsize", percent
    float x, y;             // "mphx", "mphy": the centre
};

inline constexpr std::size_t MOTION_NONE = 0;  // "NONE (no motion)": only the shape is set

inline constexpr std::array<MotionPreset, 11> MOTION_PRESETS{{
    {"NONE (no motion)", 0, 0, 0.0f, 0.0f, 0.0f},
    {"Slow Orbit", 1, 1, 35.0f, 0.5f, 0.5f},
    {"Wide Orbit", 1, 0, 80.0f, 0.5f, 0.5f},
    {"Quick Wobble", 1, 7, 20.0f, 0.5f, 0.5f},
    {"Figure-8 Dance", 2, 2, 55.0f, 0.5f, 0.5f},
    {"Verse - Hook Swell", 3, 1, 100.0f, 0.5f, 0.0f},
    {"Hook - Ad-Lib Lift", 4, 1, 100.0f, 1.0f, 0.5f},
    {"Bar Bounce", 3, 2, 60.0f, 0.5f, 0.5f},
    {"Breathing Drift", 5, 2, 40.0f, 0.5f, 0.5f},
    {"Chaos Drift", 5, 7, 90.0f, 0.5f, 0.5f},
    {"Stop Motion", 0, 2, 30.0f, 0.5f, 0.5f},
}};

// The rows of the PRESETS popup as indexes into MOTION_PRESETS: NONE first, then the others by
// lower-case name. [thread-safe]
[[nodiscard]] std::array<std::size_t, MOTION_PRESETS.size()> motion_preset_order() noexcept;

// Applies preset `row` (an index into MOTION_PRESETS; out of range does nothing) after one undo
// step. NONE sets only "mphmot" to 0. Any other switches MORPH on when it is off (the sound stored
// into the active scene first), then sets shape, sync on, division, size and centre, one gesture
// each.
void apply_motion_preset(EditorState& state, HostSetter& setter, std::size_t row);

}  // namespace keld
