#pragma once
// The page key of what is being drawn, kept in the toolkit's context-wide memory: learnable
// controls mix it into their MIDI-learn ids so that a controller mapped to a button on one page
// does not press the button at the same place on another. 0 while the header, the columns, the
// tab bars, the overlays and the footer are drawn. [editor-thread, inside a frame]

#include <cstdint>

namespace keld {

struct Ui;

void set_page_key(const Ui& ui, std::uint64_t key);
[[nodiscard]] std::uint64_t current_page_key();

}  // namespace keld
