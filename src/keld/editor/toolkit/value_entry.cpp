#include "keld/editor/toolkit/value_entry.h"

#include <imgui.h>

namespace keld {

ValueEntryKeys value_entry_keys() {
    // The window shell applies its queued input before the frame starts, so reading it here
    // needs no lock of its own.
    const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); };
    return {.enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter),
            .escape = pressed(ImGuiKey_Escape)};
}

}  // namespace keld
