#pragma once
// How the editor shows a modulation source, without drawing: its colour, the short text of one
// route ("LFO 1 ±25%", "Env +40%"), the groups of the MODULATE WITH picker, and opening the page
// where a source is set up. Source ids above 52 name no source: they show as "?" and unipolar.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;

// The colour of a source: three theme accents, fixed colours, the macros' own colours, and for
// LFO 9-16 and Step Seq 5-8 the colour of LFO 1-8 / Step Seq 1-4 lightened (each channel c becomes
// c + (255 - c) x 0.35, truncated). Opaque. [thread-safe]
[[nodiscard]] Rgba mod_source_color(const Theme& theme, std::uint8_t source) noexcept;

// The source's full name, "?" above 52. [thread-safe]
[[nodiscard]] std::string_view mod_source_name(std::uint8_t source) noexcept;

// The source's value as the audio thread last published it; `source` below MOD_SOURCE_COUNT.
// [editor-thread]
[[nodiscard]] float mod_source_live(const EditorState& state, std::uint8_t source) noexcept;

// One route as a short text, d = depth x 100 rounded half away from zero: "Env +25%" (sign always
// shown), bipolar "LFO 1 ±25%" or "LFO 1 -/+40%", and "? +10%" above 52. [thread-safe]
[[nodiscard]] std::string route_tag(std::uint8_t source, float depth);

// The picker's groups in order: LFOs; the followers; Random and the step sequencers; the arp;
// the macros; the morph; MIDI. Groups 1 and 4 start the second and third column. [thread-safe]
inline constexpr std::size_t MOD_PICKER_GROUP_COUNT = 7;
[[nodiscard]] std::span<const std::span<const std::uint8_t>> mod_picker_groups() noexcept;
inline constexpr std::array<std::size_t, 2> MOD_PICKER_COLUMN_STARTS{1, 4};

// Opens where the source is set up, with the toast "{name} settings are open.": the MACROS page
// for Macro 1-8, else MODULATION on SOURCES at the page that shows it (PAGE 2: LFO 5-8, MIDI CC
// 1-8, Step Seq 1-4; PAGE 3: LFO 9-16; PAGE 4: Step Seq 5-8; PAGE 1: the rest). Every other page
// closes. [editor-thread]
void open_mod_source_settings(EditorState& state, std::uint8_t source);

}  // namespace keld
