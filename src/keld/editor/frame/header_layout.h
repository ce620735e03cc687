#pragma once
// Where the main frame puts things, from the window's rectangle W = (x0, y0, x1, y1): the header
// and its controls, the INPUT and OUTPUT columns, the middle area with the full view's rows, and
// the footer line. Plain arithmetic, no drawing. [thread-safe]

#include "keld/editor/core/control_response.h"

namespace keld {

// Below this width the space between the A/B block and the gear shows no MIDI MAP button.
inline constexpr float MIDI_MAP_MIN_WIDTH = 40.0f;

struct HeaderLayout {
    ControlRect header;                   // the raised header panel, 60 tall
    float middle_y = 0.0f;                // the vertical centre of every header control
    ControlRect preset_box;               // 300 x 38, centred 100 left of the window's middle
    ControlRect step_back, step_forward;  // the box's "◀" and "▶" ends, 34 wide
    ControlRect name_area;                // between them
    ControlRect name_click;               // the name area 6 in from each side: the browser toggle
    ControlRect tracking;                 // 124 x 30 left of the preset box
    ControlRect ab_block;                 // 166 x 38 right of the preset box
    ControlRect midi_map;                 // empty unless wider than MIDI_MAP_MIN_WIDTH
    bool midi_map_shown = false;
    ControlRect gear, undo, redo, bypass;  // from the right edge leftwards
};

struct FrameLayout {
    ControlRect window;
    HeaderLayout head;
    ControlRect input;   // INPUT column, 118 wide
    ControlRect output;  // OUTPUT column, 182 wide
    ControlRect middle;  // pages and the full view
};

[[nodiscard]] inline HeaderLayout header_layout(const ControlRect& w) noexcept {
    HeaderLayout h;
    h.header = {w.x0 + 14, w.y0 + 14, w.x1 - 14, w.y0 + 74};
    h.middle_y = w.y0 + 44;
    const float cx = (w.x0 + w.x1) * 0.5f;
    h.preset_box = {cx - 250, w.y0 + 25, cx + 50, w.y0 + 63};
    const ControlRect& box = h.preset_box;
    h.step_back = {box.x0, box.y0, box.x0 + 34, box.y1};
    h.step_forward = {box.x1 - 34, box.y0, box.x1, box.y1};
    h.name_area = {box.x0 + 34, box.y0, box.x1 - 34, box.y1};
    h.name_click = {h.name_area.x0 + 6, box.y0, h.name_area.x1 - 6, box.y1};
    h.tracking = {box.x0 - 132, w.y0 + 29, box.x0 - 8, w.y0 + 59};
    h.ab_block = {box.x1 + 12, box.y0, box.x1 + 178, box.y1};
    h.bypass = {w.x1 - 110, box.y0, w.x1 - 26, box.y1};
    h.redo = {w.x1 - 182, box.y0, w.x1 - 118, box.y1};
    h.undo = {w.x1 - 252, box.y0, w.x1 - 188, box.y1};
    h.gear = {w.x1 - 302, box.y0, w.x1 - 260, box.y1};
    const ControlRect midi{h.ab_block.x1 + 8, box.y0, h.gear.x0 - 8, box.y1};
    h.midi_map_shown = midi.width() > MIDI_MAP_MIN_WIDTH;
    if (h.midi_map_shown) h.midi_map = midi;
    return h;
}

[[nodiscard]] inline FrameLayout frame_layout(const ControlRect& w) noexcept {
    return FrameLayout{.window = w,
                       .head = header_layout(w),
                       .input = {w.x0 + 14, w.y0 + 86, w.x0 + 132, w.y1 - 34},
                       .output = {w.x1 - 196, w.y0 + 86, w.x1 - 14, w.y1 - 34},
                       .middle = {w.x0 + 144, w.y0 + 86, w.x1 - 208, w.y1 - 34}};
}

// The full view inside the middle area M, top to bottom.
struct FullViewLayout {
    ControlRect pitch;         // pitch strip with the compact assistant, 156 tall
    ControlRect scene_bar;     // scene and page bar
    ControlRect quick_toggle;  // QUICK / FULL, 54 x 22 on the bar's left end
    ControlRect tab_bar;       // section tabs, 36 tall
    ControlRect tab_strip;     // the strip under the tabs (the tour points at it)
    ControlRect section;       // the open section or the QUICK view
};

[[nodiscard]] inline FullViewLayout full_view_layout(const ControlRect& m) noexcept {
    return FullViewLayout{.pitch = {m.x0, m.y0, m.x1, m.y0 + 156},
                          .scene_bar = {m.x0, m.y0 + 161, m.x1, m.y0 + 189},
                          .quick_toggle = {m.x0 + 4, m.y0 + 164, m.x0 + 58, m.y0 + 186},
                          .tab_bar = {m.x0, m.y0 + 194, m.x1, m.y0 + 230},
                          .tab_strip = {m.x0 + 6, m.y0 + 232, m.x1 - 6, m.y0 + 237},
                          .section = {m.x0, m.y0 + 240, m.x1, m.y1}};
}

// The PERFORM page: the section tab bar on top, the page below it.
[[nodiscard]] inline ControlRect perform_tab_bar_rect(const ControlRect& m) noexcept {
    return {m.x0, m.y0, m.x1, m.y0 + 36};
}
[[nodiscard]] inline ControlRect perform_page_rect(const ControlRect& m) noexcept {
    return {m.x0, m.y0 + 42, m.x1, m.y1};
}

}  // namespace keld
