#pragma once
// The voices' stage: a top view of the extra voices (harmony voices, doubles) as dots around the
// listener, inside the room the voices stand in. The field draws and reports what the pointer did
// to a dot; `apply_stage_gesture` turns that into changes of one voice's parameters. Stage
// coordinates run x left -1 .. right 1, y back -1 .. front 1, z down -1 .. up 1; the voice
// parameters hold 100 times them as whole numbers.
// [editor-thread], inside an ImGui window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"
#include "keld/stages/space/voice_placement.h"

namespace keld {

struct EditorState;
class HostSetter;

struct StageVoice {
    std::string label;  // drawn on the dot
    float x = 0.0f;     // -1 left .. 1 right
    float size = 0.0f;  // 0..1, the dot's radius
    Rgba colour;
    float y = 0.0f;  // -1 back .. 1 front (-1 while behind is on)
    float z = 0.0f;  // -1 down .. 1 up
    bool on = false;
};

// Places a voice: from the motion's live position in the shared slot `motion_slot` while a motion
// moves it, else from its plain values: pan and front / back in percent (behind puts it at the
// back) and height in percent.
void place_stage_voice(StageVoice& voice, const EditorState& state, std::optional<std::size_t> motion_slot,
                       float pan, bool behind, float front_back, float height);

// What one dot did this frame: its index in the list, its new place (already limited to the
// room) and height, the wheel's sign over it and the pointer's flags.
struct StageGesture {
    std::size_t index = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float wheel = 0.0f;
    bool drag_started = false, drag_stopped = false, dragged = false;
    bool clicked = false, double_clicked = false, secondary_clicked = false;
};

// Where the stage lies in its area: the listener (cx, cy), the field's half extents and the
// points per stage unit along x and y. Shape Off is a wide field; every other shape a square.
struct StageGeometry {
    float cx = 0.0f, cy = 0.0f;
    float half_w = 0.0f, half_h = 0.0f;
    float scale_x = 0.0f, scale_y = 0.0f;
};
[[nodiscard]] StageGeometry stage_geometry(const ControlRect& area, std::uint64_t shape) noexcept;

// The floor point of a voice at (x, y): kept in the square on Off and Open Space, inside the room
// outline on the other shapes. [thread-safe]
[[nodiscard]] StagePoint stage_floor_point(std::uint64_t shape, float x, float y) noexcept;

// Draws the stage into `area` (room shape as "hroom" / "droom" number it, negative as 0) and
// returns the gesture of the last dot that reacted this frame. Hit areas are 30 x 30 points,
// ids from `id_prefix` and the index.
std::optional<StageGesture> voice_stage_field(const Ui& ui, const ControlRect& area,
                                              std::string_view id_prefix, std::span<const StageVoice> voices,
                                              std::size_t selected, std::string_view centre_label,
                                              std::int64_t room_shape);

// One voice's parameters the stage moves.
struct StageVoiceParams {
    ParamRef on, pan, level, behind, front_back, height;
};

// A right-click flips on; a double-click sends pan, height and front / back back to the preset's
// values (behind too when it differs); otherwise a click turns an off voice on, a wheel step adds
// its sign in dB to the level, and a drag moves pan, front / back and height inside gestures held
// open from its start (which also switches behind off) to its stop. Each group is one undo step.
void apply_stage_gesture(HostSetter& setter, EditorState& state, const StageGesture& gesture,
                         const StageVoiceParams& voice);

// The padlock of the voice rows' lock buttons, centred at (x, y); nothing when fully transparent.
void draw_lock_glyph(const Painter& painter, float x, float y, Rgba colour);

}  // namespace keld
