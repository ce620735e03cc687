#pragma once
// The body of the ADD A SECTION popup: one row per copyable section offering its next copy, or
// saying that all four copies are used. [editor-thread, inside a window]

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keld/records/chain_side.h"

namespace keld {

struct Ui;

// "+ DELAY 3" for a section with one copy; "DELAY  (all 4 copies used)" once it has four.
[[nodiscard]] std::string add_section_row_label(std::uint8_t section, std::size_t copies);

// Draws the menu on a width x height area at the layout's cursor; a click on a row with a copy
// left writes its copy section index into `chosen`. `copies` is the stored list of copies.
// Returns whether a row was clicked, full ones included: any pick closes the popup.
bool add_section_menu(const Ui& ui, float width, float height, std::span<const SectionCopy> copies,
                      std::optional<std::uint8_t>& chosen);

}  // namespace keld
