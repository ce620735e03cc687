/*
 * Turns the pointer's response on the roll into changes of the selection, the view and the cells,
 * one frame at a time. roll_tool_input hands the response to the handler of the current tool;
 * gestures that last several frames keep their state in f.pe (move, volume, box, tool_drag), and
 * end_roll_drags closes them. Cells change live while a drag runs, but its dirty flags are raised
 * only when it ends, so the lists are marked once per drag, whereas a click raises its flags at
 * once. box_select is a separate step that draws the running box and widens the selection.
 */
#include "keld/editor/pitchedit/pitch_roll_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/vec2.h"
#include "keld/pitchedit/pitch_edit_data.h"

namespace keld {

namespace {

// Passed to set_note_gain in place of a decibel value when a note goes back to having no gain of
// its own. NaN is unequal even to itself, so test for it with std::isnan, not with ==.
constexpr float NONE = std::numeric_limits<float>::quiet_NaN();

float pointer_note(const ToolFrame& f, float y) {
    return y_note(f.roll.view, f.roll.rect, y);
}

std::uint64_t pointer_step(const ToolFrame& f, float x) {
    return x_step(f.roll.view, f.roll.rect, x);
}

void push_undo(ToolFrame& f) {
    pitch_undo_push(f.pe.undo, f.params, f.cells);
}

void select_tool(ToolFrame& f, const ControlResponse& r, const RollPointer& p) {
    auto& sel = f.pe.selection;
    if (r.drag_started) {
        // The press point decides which note is grabbed, because the pointer may already have left
        // the note by the time the drag is recognised.
        if (const auto note = note_at(f.roll, f.cells, p.press_x, p.press_y)) {
            const bool selected = is_selected(sel, note->first);
            // Grabbing a note that is already selected keeps the selection, so the whole group
            // moves. An unselected note replaces the selection, or joins it with Shift.
            if (!p.shift && !selected) sel.clear();
            if (!selected) sel.push_back(note->first);
            // The list is built after the selection is settled, so it includes the note just
            // grabbed. The snapshot follows before apply_note_move first touches the cells.
            f.pe.move = NoteMoveDrag{note_move_list(f.cells, f.roll.notes, sel), pointer_note(f, p.press_y)};
            push_undo(f);
        } else {
            f.pe.box = BoxSelect{p.press_x, p.press_y};
            if (!p.shift) sel.clear();
        }
    }
    // The offset is the whole distance since the press, not since the last frame: pressed at note
    // 60 with the pointer now at 62.5, it is +2.5.
    if (f.pe.move)
        apply_note_move(f.cells, f.pe.move->notes, pointer_note(f, p.y) - f.pe.move->press_note, f.pe.snap);
    if (r.clicked) {
        const auto note = note_at(f.roll, f.cells, p.x, p.y);
        // A click on empty roll clears the selection even with Shift held; on a note, Shift
        // toggles just that note.
        if (!note) {
            sel.clear();
        } else if (!p.shift) {
            sel.assign(1, note->first);
        } else if (const auto it = std::ranges::find(sel, note->first); it != sel.end()) {
            sel.erase(it);
        } else {
            sel.push_back(note->first);
        }
    }
}

// Draw and Erase: a drag pushes one snapshot at its start; a plain click paints without one.
void paint_tool(ToolFrame& f, const ControlResponse& r, const RollPointer& p, bool draw) {
    if (r.drag_started) {
        push_undo(f);
        f.pe.tool_drag = true;
    }
    if (!r.clicked && !r.dragged) return;
    const std::uint64_t step = pointer_step(f, p.x);
    if (draw)
        draw_pitch(f.cells, step, pointer_note(f, p.y), f.pe.snap);
    else
        erase_edits(f.cells, step);
    // Only a click marks the lists here; for a drag, tool_drag makes end_roll_drags do it. Erasing
    // also marks the gains, drawing only the edits.
    if (r.clicked) {
        f.dirty.edits = true;
        f.dirty.gains = f.dirty.gains || !draw;
    }
}

void mute_tool(ToolFrame& f, const ControlResponse& r, const RollPointer& p) {
    const auto note = note_at(f.roll, f.cells, p.x, p.y);
    if (r.clicked && note) {
        push_undo(f);
        toggle_mute(f.cells, *note);
        f.dirty.gains = true;
    }
    if (r.drag_started) {
        if (const auto pressed = note_at(f.roll, f.cells, p.press_x, p.press_y)) {
            push_undo(f);
            f.pe.tool_drag = true;
            if (!note_muted(f.cells, *pressed)) set_note_gain(f.cells, *pressed, MUTE_GAIN_DB);
        }
    }
    // A drag only mutes and never toggles, so crossing a note twice leaves it muted. Notes already
    // muted are skipped.
    if (f.pe.tool_drag && note && !note_muted(f.cells, *note)) set_note_gain(f.cells, *note, MUTE_GAIN_DB);
}

void slice_tool(ToolFrame& f, const ControlResponse& r, const RollPointer& p) {
    if (!r.clicked) return;
    push_undo(f);
    const std::uint64_t step = pointer_step(f, p.x);
    // An existing cut near the pointer takes precedence: the click removes it, and a new cut is
    // set only when none is near and the pointer is on a note.
    if (const auto cut = cut_near(f.roll, f.cells, step, p.x)) {
        f.cells.cut[*cut].store(0, std::memory_order_relaxed);
        f.dirty.cuts = true;
    } else if (note_at(f.roll, f.cells, p.x, p.y)) {
        f.cells.cut[step].store(1, std::memory_order_relaxed);
        f.dirty.cuts = true;
    }
}

void volume_tool(ToolFrame& f, const ControlResponse& r, const RollPointer& p) {
    if (r.drag_started) {
        if (const auto note = note_at(f.roll, f.cells, p.press_x, p.press_y)) {
            VolumeDrag drag{{}, volume_start_gain(f.cells, *note), p.press_y};
            if (is_selected(f.pe.selection, note->first)) {
                // Dragging a selected note takes along the selected notes that are in view. They
                // all receive the one gain worked out from the grabbed note's start gain.
                for (const NoteSegment& n : f.roll.notes)
                    if (is_selected(f.pe.selection, n.first)) drag.notes.push_back(n);
            } else {
                drag.notes.push_back(*note);
            }
            push_undo(f);
            f.pe.volume = std::move(drag);
        }
    }
    if (f.pe.volume) {
        // Screen y grows downwards, so press minus current is positive when dragging up: pressed
        // at 200 and now at 180 gives +20 points.
        const float g = volume_drag_gain(f.pe.volume->start_gain, f.pe.volume->press_y - p.y, p.shift);
        // A gain within 0.01 dB of zero is written as NONE, not as a tiny number.
        for (const NoteSegment& n : f.pe.volume->notes)
            set_note_gain(f.cells, n, std::abs(g) < 0.01f ? NONE : g);
        f.hint = fmt::format("note volume {:+.1f} dB", g);
    }
    if (r.double_clicked) {
        if (const auto note = note_at(f.roll, f.cells, p.x, p.y)) {
            push_undo(f);
            set_note_gain(f.cells, *note, NONE);
            f.dirty.gains = true;
        }
    }
}

void zoom_tool(ToolFrame& f, const ControlResponse& r, const RollPointer& p) {
    if (r.clicked) zoom_in_at(f.pe.view, x_beat(f.roll.view, f.roll.rect, p.x), pointer_note(f, p.y));
    if (r.secondary_clicked || r.long_touched) zoom_out(f.pe.view);
}

}  // namespace

void roll_tool_input(ToolFrame& f, const ControlResponse& r, const RollPointer& p) {
    switch (f.pe.tool) {
        case TOOL_SELECT:
            select_tool(f, r, p);
            break;
        case TOOL_DRAW:
        case TOOL_ERASE:
            paint_tool(f, r, p, f.pe.tool == TOOL_DRAW);
            break;
        case TOOL_MUTE:
            mute_tool(f, r, p);
            break;
        case TOOL_SLICE:
            slice_tool(f, r, p);
            break;
        case TOOL_VOLUME:
            volume_tool(f, r, p);
            break;
        case TOOL_ZOOM:
            zoom_tool(f, r, p);
            break;
        case TOOL_LISTEN:
            if (r.clicked) {
                // A beat has 16 steps and last is inclusive, hence the + 1: steps 32 to 47 become
                // beats 2.0 to 3.0.
                if (const auto note = note_at(f.roll, f.cells, p.x, p.y))
                    f.listen = std::pair{static_cast<float>(note->first) / 16.0f,
                                         static_cast<float>(note->last + 1) / 16.0f};
            }
            break;
        default:
            break;  // Hand pans in the panel
    }
}

void end_roll_drags(ToolFrame& f) {
    if (f.pe.move) f.dirty.edits = true;
    if (f.pe.volume) f.dirty.gains = true;
    // tool_drag covers Draw, Erase and Mute alike, so the tool tells which lists to mark; Erase
    // marks both. With no drag running the function changes nothing.
    if (f.pe.tool_drag) {
        f.dirty.edits = f.dirty.edits || f.pe.tool == TOOL_DRAW || f.pe.tool == TOOL_ERASE;
        f.dirty.gains = f.dirty.gains || f.pe.tool == TOOL_ERASE || f.pe.tool == TOOL_MUTE;
    }
    f.pe.move.reset();
    f.pe.volume.reset();
    f.pe.box.reset();
    f.pe.tool_drag = false;
}

void box_select(ToolFrame& f, const RollPointer& p, const Painter& painter, const Theme& theme) {
    if (!f.pe.box) return;
    // Sorting the corners lets the box be dragged in any direction from its press point.
    const ControlRect box{std::min(f.pe.box->x, p.x), std::min(f.pe.box->y, p.y), std::max(f.pe.box->x, p.x),
                          std::max(f.pe.box->y, p.y)};
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(with_alpha(theme[ACCENT_1], 25)));
    dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[ACCENT_1]), 0.0f, 0, 1.0f);
    for (const NoteSegment& n : f.roll.notes) {
        const ControlRect b = note_box(f.roll, f.cells, n);
        // Boxes that only touch at an edge count as meeting. Notes are added but not taken out
        // again, so one that the box has met stays selected when the box shrinks.
        const bool meets = b.x0 <= box.x1 && b.x1 >= box.x0 && b.y0 <= box.y1 && b.y1 >= box.y0;
        if (meets && !is_selected(f.pe.selection, n.first)) f.pe.selection.push_back(n.first);
    }
}

}  // namespace keld
