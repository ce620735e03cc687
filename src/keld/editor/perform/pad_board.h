#pragma once
// What the EDIT PADS board does to one pad, without drawing: its effect, name, colour, knobs and
// RESET, and the typed amounts of its knobs. No Dear ImGui here.
//
// Shared data: every change is one write of "pad-cfg" under its lock, which first fills a list
// shorter than eight with default pads; a longer list keeps its length. A broken lock writes
// nothing. [editor-thread] unless marked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keld/records/pad_config.h"

namespace keld {

struct EditorState;

// The entries of the PAD EFFECT chooser: the nine pad effects, then the 32 rack effects.
inline constexpr std::size_t PAD_EFFECT_CHOICES = 41;

// Effect, knobs a, b, c of pad `pad` and its mix 1.0; name and colour stay.
void set_pad_effect(EditorState& state, std::size_t pad, std::uint64_t effect, float a, float b, float c);

// The board's knobs in order: a, b, c, then the mix.
enum class PadValue : std::uint8_t { a, b, c, mix };
void set_pad_value(EditorState& state, std::size_t pad, PadValue which, float value);
void set_pad_name(EditorState& state, std::size_t pad, std::string_view name);
void set_pad_color(EditorState& state, std::size_t pad, std::uint8_t color);
// RESET: the default pad of its position.
void reset_pad(EditorState& state, std::size_t pad);

// The knobs (0..2) the effect has, in order: those whose name is neither "-" nor empty.
struct ShownKnobs {
    std::array<std::size_t, 3> knobs{};
    std::size_t count = 0;
};
[[nodiscard]] ShownKnobs shown_pad_knobs(std::uint64_t effect) noexcept;

// A typed amount: trailing "%" removed, trimmed, a decimal number; above 1 in magnitude or
// without a decimal point it is a percentage. Clamped to 0..1; none for text that is not a
// finite number. "50", "50%", "0.5" give 0.5, "1" 0.01, "1.0" 1.0. [thread-safe]
[[nodiscard]] std::optional<float> parse_pad_amount(std::string_view text);

// A knob's typed text: "d" or "default" (any case) gives `default_value`, else parse_pad_amount.
// [thread-safe]
[[nodiscard]] std::optional<float> typed_pad_value(std::string_view text, float default_value);

// The default of a knob of the board for `pad`: the effect's default for a, b, c; 1.0 for the mix.
// [thread-safe]
[[nodiscard]] float pad_value_default(const PadConfig& pad, PadValue which);

}  // namespace keld
