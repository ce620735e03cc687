#pragma once
// The pitch editor's keys this frame: undo is ctrl+Z, redo ctrl+Y or ctrl+shift+Z; Delete or
// Backspace resets the selected notes. [editor-thread], inside an ImGui frame.

namespace keld {

struct UndoKeys {
    bool undo = false;
    bool redo = false;
};

// Both false unless ctrl is held.
[[nodiscard]] UndoKeys pitch_undo_keys();
[[nodiscard]] bool delete_key_pressed();

}  // namespace keld
