#pragma once
// The one-line footer at the bottom of the window: the hovered control's hint, else the update
// notice (while nothing is soloed), else the SOLO warning, else the product line with the chain
// order; cut with "…" to the window's width. With the notice shown, HIDE dismisses it and the
// rest of the line opens the customer page.

#include <cstdint>
#include <string>

#include "keld/editor/core/editor_state.h"

namespace keld {

// [SECTION] Without drawing [editor-thread]

enum class FooterKind : std::uint8_t { Hint, Update, Solo, Product };

struct FooterLine {
    std::string text;
    FooterKind kind = FooterKind::Product;
};

// The text to show, first match: hint, update notice with the solo mask 0, solo text, product line.
[[nodiscard]] FooterLine footer_line(const EditorState& state);

// `text` when it is at most `available` wide; otherwise its first
// floor(available x characters / text_width) - 2 characters (never below 0) and "…". [thread-safe]
[[nodiscard]] std::string cut_footer_text(std::string text, float available, float text_width);

// Highlight for a text of at least 5 bytes beginning "SOLO ", Accent 2 for the update notice,
// Text (dim) otherwise. [thread-safe]
[[nodiscard]] ThemeSlot footer_color(std::string_view shown, FooterKind kind) noexcept;

// [SECTION] Drawing [editor-thread, inside the main frame's window]

enum class FooterAction : std::uint8_t { None, HideUpdate, OpenUpdateLink };

// Draws the footer line at the bottom of `window`; returns what was clicked.
[[nodiscard]] FooterAction draw_footer(const Ui& ui, EditorState& state, const ControlRect& window);

// HIDE: the notice's version is dismissed and the product line returns from the next frame. The
// line: the customer page opens in the browser (fire and forget).
void apply_footer_action(EditorState& state, FooterAction action);

}  // namespace keld
