#pragma once
// What the visual panel's BEFORE / AFTER views draw: the vocal before the section and after it,
// only before, or only after. One choice serves every view that shows the switch. No Dear ImGui here.

#include <cstdint>

namespace keld {

enum class VisualView : std::uint8_t { Both = 0, Before = 1, After = 2 };

}  // namespace keld
