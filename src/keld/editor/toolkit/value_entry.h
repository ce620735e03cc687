#pragma once
// The value entry: the one-line box in which a control's value is typed.

namespace keld {

struct ValueEntryKeys {
    bool enter = false;   // Return or keypad Enter pressed this frame
    bool escape = false;  // Escape pressed this frame
};

// The keys that end a value entry, as pressed during this frame (not held, not repeated) in the
// current Dear ImGui context's input. [editor-thread]
[[nodiscard]] ValueEntryKeys value_entry_keys();

}  // namespace keld
