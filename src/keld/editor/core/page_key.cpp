#include "keld/editor/core/page_key.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "keld/editor/core/control_response.h"

namespace keld {

namespace {

// Dear ImGui's storage holds 32-bit integers: the key in two halves under two fixed ids.
ImGuiID low_id() {
    return ImHashStr("keld page key low");
}
ImGuiID high_id() {
    return ImHashStr("keld page key high");
}

}  // namespace

void set_page_key(const Ui&, std::uint64_t key) {
    ImGuiStorage& memory = toolkit_memory();
    memory.SetInt(low_id(), static_cast<int>(static_cast<std::uint32_t>(key)));
    memory.SetInt(high_id(), static_cast<int>(static_cast<std::uint32_t>(key >> 32)));
}

std::uint64_t current_page_key() {
    const ImGuiStorage& memory = toolkit_memory();
    const auto low = static_cast<std::uint32_t>(memory.GetInt(low_id(), 0));
    const auto high = static_cast<std::uint32_t>(memory.GetInt(high_id(), 0));
    return std::uint64_t{high} << 32 | low;
}

}  // namespace keld
