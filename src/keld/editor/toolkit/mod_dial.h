#pragma once
// Modulation where the user looks at a control. Over a rotary knob: a ring per route (the first
// three) showing the span the route can move the knob, a dot where the modulated value is now,
// and a small handle at the top right that shows and edits one route's depth (drag, Shift = fine,
// Alt-click = 25 %, click = the next route, double-click = the source's settings). On other
// controls: up to three dots in the top right corner. Both write the hint line, ask for a repaint
// while the control is modulated (a control without routes costs one lookup and asks nothing),
// write depths straight into "mod-cfg" and push no undo step.
// [editor-thread], inside an ImGui window.

#include <optional>
#include <string>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/target_routes.h"

namespace keld {

struct EditorState;

// What the dial of one modulated knob works with this frame: the parameter id, its routes and
// the handle's response.
struct ModDial {
    std::string id;
    std::vector<TargetRoute> routes;
    ControlResponse handle;
};

// The handle's response over the knob rectangle `knob` of scale s, made before the knob's own
// response so that the handle, not the face, takes the pointer where they overlap. None for a
// parameter the editor's list lacks or without routes.
[[nodiscard]] std::optional<ModDial> mod_dial_handle(EditorState& state, const ParamRef& param,
                                                     const ControlRect& knob, float scale);

// After the knob is drawn: acts on the handle's input, then paints rings, the "now" dot at
// r + 7 s, the handle and, while it is hovered or dragged, its route tag. (cx, cy) and r are the
// knob circle's centre and radius; `hovered` is the knob's own hover.
void knob_mod_dial(const Ui& ui, EditorState& state, const ParamRef& param, ModDial& dial,
                   const ControlRect& knob, float cx, float cy, float r, float scale, bool hovered);

// The badge of a control that is not a rotary knob, after it is drawn.
void mod_badge(const Ui& ui, EditorState& state, const ParamRef& param, const ControlRect& rect,
               bool hovered);

}  // namespace keld
