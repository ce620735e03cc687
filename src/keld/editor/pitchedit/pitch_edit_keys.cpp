/*
 * Reads ImGui's key state for the pitch editor's undo, redo and reset keys, counting only the
 * first frame of a press, so a held key doesn't repeat.
 */
#include "keld/editor/pitchedit/pitch_edit_keys.h"

#include <imgui.h>

namespace keld {

namespace {

bool pressed(ImGuiKey key) {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

}  // namespace

UndoKeys pitch_undo_keys() {
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.KeyCtrl) return {};
    const bool z = pressed(ImGuiKey_Z);
    const bool y = pressed(ImGuiKey_Y);
    return {z && !io.KeyShift, y || (z && io.KeyShift)};
}

bool delete_key_pressed() {
    return pressed(ImGuiKey_Delete) || pressed(ImGuiKey_Backspace);
}

}  // namespace keld
