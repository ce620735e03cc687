#pragma once
// The pitch editor's two floating menus: TIMING (tighten to a grid, nudge, align to the VOCAL BUS
// lead, reset) and WORD FX (one of nine effects on the selected words). Each draws from its
// arguments and hands back at most one request; the pitch editor carries it out.
// [editor-thread], inside an ImGui window.

#include <cstdint>
#include <optional>
#include <string>

#include "keld/editor/core/control_response.h"
#include "keld/pitchedit/word_timing.h"

namespace keld {

inline constexpr float TIMING_BOX_W = 320.0f;
inline constexpr float TIMING_BOX_H = 205.0f;
inline constexpr float WORD_FX_BOX_W = 300.0f;
inline constexpr float WORD_FX_BOX_H = 344.0f;

// "TIMING · 1 selected word", "... 2 selected words", or "TIMING · all words" for none.
[[nodiscard]] std::string timing_title(std::uint64_t selected);
// "Effect for 1 selected word", "... 2 selected words", or "Select words first (SELECT tool)".
[[nodiscard]] std::string word_fx_title(std::uint64_t selected);

// The TIMING menu at `box`'s corner; may change the choice. Returns the request code
// (TIMING_TIGHTEN, TIMING_ALIGN only with `lead_shared`, TIMING_RESET, TIMING_NUDGE + i).
std::optional<int> timing_panel(const Ui& ui, const ControlRect& box, std::uint64_t selected,
                                std::string& hint, TimingChoice& choice, bool lead_shared);

// The WORD FX menu at `box`'s corner. Returns effect k (0..8) or WORD_FX_CLEAR; nothing without a
// selection.
std::optional<int> word_fx_menu(const Ui& ui, const ControlRect& box, std::string& hint,
                                std::uint64_t selected);

}  // namespace keld
